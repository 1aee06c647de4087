// Which call a power action makes on a machine, from what it says it can, and the
// words of a call the system refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "engine/power_plan.h"

namespace oravix {
namespace {

// Each constant names just the flags its cases turn on; the members left out keep the defaults
// PowerCapabilities gives them. kDesktop and kDesktopNoHibernation differ in hibernation alone, so
// a pair of rows using them shows what that one flag decides.
constexpr PowerCapabilities kDesktop{.s3 = true, .hibernation = true};
constexpr PowerCapabilities kDesktopNoHibernation{.s3 = true};
constexpr PowerCapabilities kModernStandby{.aoac = true, .hibernation = true};
constexpr PowerCapabilities kModernStandbyOnly{.aoac = true};
constexpr PowerCapabilities kWine{.s1 = true, .hibernation = true};  // S1 and S4 with its file, no S3
constexpr PowerCapabilities kS2Only{.s2 = true};
constexpr PowerCapabilities kNothing{};

// Runs planPower and refusePower on the same row, so the two cannot drift apart: the plan says
// which call or refusal comes out, and the refusal asked for on its own has to agree with it.
TEST(PowerPlan, EachActionToItsCallOrRefusalByWhatTheMachineCan) {
    using Plan = std::variant<PowerCall, Refusal>;
    // The one refusal this table uses. The loop compares the words of every refusing row with a
    // single text, so a row with another refusal would need its own expected words.
    const Plan noHibernation = Refusal(Refusal::NoHibernation);
    const struct {
        const char* name;
        PowerCode code;
        PowerCapabilities caps;
        Plan plan;
    } cases[] = {
        {"shut down anywhere", PowerCode::Shutdown, kNothing, PowerCall::PowerOff},
        {"restart", PowerCode::Restart, kModernStandbyOnly, PowerCall::Reboot},
        {"log off", PowerCode::LogOff, kDesktop, PowerCall::LogOff},
        {"standby with S3 sleeps", PowerCode::Standby, kDesktop, PowerCall::Sleep},
        {"standby with S3, hibernation off", PowerCode::Standby, kDesktopNoHibernation, PowerCall::Sleep},
        {"standby with S1 alone (Wine) sleeps", PowerCode::Standby, kWine, PowerCall::Sleep},
        {"standby with S2 alone sleeps", PowerCode::Standby, kS2Only, PowerCall::Sleep},
        // SetSuspendState(FALSE) would hibernate here: the display goes off instead.
        {"standby with Modern Standby and hibernation", PowerCode::Standby, kModernStandby, PowerCall::DisplayOff},
        {"standby with Modern Standby only", PowerCode::Standby, kModernStandbyOnly, PowerCall::DisplayOff},
        {"standby where the system says nothing it can", PowerCode::Standby, kNothing, PowerCall::DisplayOff},
        {"hibernate where it is on", PowerCode::Hibernate, kDesktop, PowerCall::Hibernate},
        {"hibernate on Modern Standby with hibernation", PowerCode::Hibernate, kModernStandby, PowerCall::Hibernate},
        {"hibernate under Wine", PowerCode::Hibernate, kWine, PowerCall::Hibernate},
        {"hibernate where it is off", PowerCode::Hibernate, kDesktopNoHibernation, noHibernation},
        {"hibernate on Modern Standby only", PowerCode::Hibernate, kModernStandbyOnly, noHibernation},
        {"lock anywhere", PowerCode::Lock, kNothing, PowerCall::Lock},
        {"display off anywhere", PowerCode::DisplayOff, kDesktop, PowerCall::DisplayOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planPower(c.code, c.caps), c.plan);
        // A refusal has to be present exactly when the plan holds one. Hibernate on
        // kDesktopNoHibernation gives one from both functions; Hibernate on kDesktop gives a call
        // and an empty optional.
        const auto refusal = refusePower(c.code, c.caps);
        EXPECT_EQ(refusal.has_value(), std::holds_alternative<Refusal>(c.plan));
        if (refusal) {
            EXPECT_EQ(refusalWords(*refusal), "此电脑未启用休眠");
        }
        // Standby never hibernates, whatever the machine.
        if (c.code == PowerCode::Standby) {
            // Stated apart from the table, so a standby row edited to expect Hibernate would still
            // fail. Plan(...) puts the expected call in the same variant type as the result.
            EXPECT_NE(planPower(c.code, c.caps), Plan(PowerCall::Hibernate));
        }
    }
}

// The system's words lose their trailing line breaks and spaces before they go into the brackets.
// When nothing is left, as for "" and "\r\n", the colon goes too and the error number stands
// alone.
TEST(PowerPlan, ARefusedCallIsToldInTheSystemsWords) {
    const struct {
        PowerCode code;
        // Unsigned, so the largest value is told as 4294967295 and not as -1.
        std::uint32_t error;
        std::string systemWords;
        std::string told;
    } cases[] = {
        {PowerCode::Shutdown, 1314, "客户端没有所需的特权。\r\n", "系统拒绝了关闭系统的请求（错误 1314：客户端没有所需的特权。）"},
        {PowerCode::Restart, 5, "Access denied.\r\n", "系统拒绝了重新启动的请求（错误 5：Access denied.）"},
        {PowerCode::Hibernate, 50, "不支持该请求。 ", "系统拒绝了休眠的请求（错误 50：不支持该请求。）"},
        {PowerCode::Standby, 1, "", "系统拒绝了进入待机状态的请求（错误 1）"},
        {PowerCode::Lock, 87, "\r\n", "系统拒绝了锁定计算机的请求（错误 87）"},
        {PowerCode::LogOff, 4294967295u, "x", "系统拒绝了注销系统的请求（错误 4294967295：x）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_EQ(powerFailureWords(c.code, c.error, c.systemWords), c.told);
    }
}

} // namespace
} // namespace oravix
