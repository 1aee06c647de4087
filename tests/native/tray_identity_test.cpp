// The notification-area icon's identity: its GUID while the shell takes it, else the
// window's id, and every later show under what was taken.
#include <gtest/gtest.h>

#include <string>

#include "runtime/tray_identity.h"

namespace oravix {
namespace {

using enum TrayIdentity;

TEST(TrayIdentity, FallsBackFromTheGuidOnlyWhenTheShellRefusesIt) {
    // The shell's answers: whether it takes an add / a modify under the GUID and under the id.
    struct Shell {
        bool addGuid, modifyGuid, addId, modifyId;
    };
    const struct {
        const char* name;
        std::optional<TrayIdentity> had;
        bool offerGuid;
        Shell shell;
        std::optional<TrayIdentity> took;
        std::string calls;  // in order: A/M add/modify, g/i GUID/id
    } cases[] = {
        {"first add takes the GUID", std::nullopt, true, {true, false, true, false}, Guid, "Ag"},
        {"GUID of another path: the id", std::nullopt, true, {false, false, true, false}, WindowId, "AgMgAi"},
        {"shell still has it under the GUID", Guid, true, {false, true, false, false}, Guid, "AgMg"},
        {"taskbar restart after a fallback stays on the id", WindowId, true, {true, true, true, true}, WindowId, "Ai"},
        {"taskbar restart, GUID now refused", Guid, true, {false, false, true, true}, WindowId, "AgMgAi"},
        {"shell still has it under the id", WindowId, true, {true, true, false, true}, WindowId, "AiMi"},
        {"an icon offered no GUID", std::nullopt, false, {true, true, true, true}, WindowId, "Ai"},
        {"no shell at all", std::nullopt, true, {false, false, false, false}, std::nullopt, "AgMgAiMi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string calls;
        auto call = [&](char what, bool guidAnswer, bool idAnswer) {
            return [&calls, what, guidAnswer, idAnswer](TrayIdentity id) {
                calls += what;
                calls += id == Guid ? 'g' : 'i';
                return id == Guid ? guidAnswer : idAnswer;
            };
        };
        const auto took = placeTrayIcon(c.had, c.offerGuid, call('A', c.shell.addGuid, c.shell.addId),
                                        call('M', c.shell.modifyGuid, c.shell.modifyId));
        EXPECT_EQ(took, c.took);
        EXPECT_EQ(calls, c.calls);
    }
}

} // namespace
} // namespace oravix
