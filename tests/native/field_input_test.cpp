// What the user puts into MainWindow's fields by other ways than typing a key
// at a time: pasting, and the keys a dialog box gives a meaning of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/headless/driver.h"
#include "ui/main_window.h"

namespace oravix {
namespace {

using test::Driver;
using Texts = std::vector<std::string>;

struct NumberField {
    const char* name;
    std::int32_t TimerState::*target;  // null for the countdown's fields
    void (Engine::*read)(std::string_view);
};
const NumberField kNumberFields[] = {
    {"时编辑框", &TimerState::targetHour, &Engine::readTargetHour},
    {"分编辑框", &TimerState::targetMinute, &Engine::readTargetMinute},
    {"秒编辑框", &TimerState::targetSecond, &Engine::readTargetSecond},
    {"时编辑框1", &TimerState::targetHour, &Engine::readTargetHour},
    {"分编辑框1", &TimerState::targetMinute, &Engine::readTargetMinute},
    {"秒编辑框1", &TimerState::targetSecond, &Engine::readTargetSecond},
    {"编辑框1", nullptr, nullptr},
    {"编辑框2", nullptr, nullptr},
    {"编辑框3", nullptr, nullptr},
};

TEST(FieldInput, PastedTextKeepsOnlyAsciiDigitsWithinTheLimit) {
    const struct {
        const char* name;
        const char* before;  // typed first
        const char* pasted;
        const char* kept;
    } cases[] = {
        {"full-width digits", "", "５９", ""},
        {"Arabic-Indic digits", "", "٣٤", ""},
        {"ASCII digits", "", "59", "59"},
        {"letters", "", "ab", ""},
        {"a minus sign", "", "-5", "5"},
        {"a plus sign", "", "+7", "7"},
        {"blanks", "", " 5 ", "5"},
        {"a fraction", "", "1.5", "15"},
        {"over-long", "", "1234", "12"},
        {"digits among others", "", "1a２3", "13"},
        {"after one digit", "1", "59", "15"},
        {"into a full field", "12", "3", "12"},
        {"two lines", "", "4\r\n5", "4"},
    };
    for (const NumberField& f : kNumberFields) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << f.name << ": " << c.name);
            Driver w(9, 0, 0);
            if (f.target) (w.engine.*f.read)("77");  // a value no paste here can give
            w.type(f.name, c.before);
            ASSERT_TRUE(w.paste(f.name, c.pasted));
            EXPECT_EQ(w.text(f.name), c.kept);
            if (f.target) {
                const std::string kept = c.kept;
                EXPECT_EQ(w.engine.state().*f.target, kept.empty() ? 77 : std::stoi(kept));
            }
        }
    }
}

TEST(FieldInput, PastedTextInOtherFields) {
    const struct {
        const char* field;
        const char* pasted;
        const char* kept;
    } cases[] = {
        {"运行程序编辑框", R"(C:\工具\备份 1.exe /q)", R"(C:\工具\备份 1.exe /q)"},
        {"播放音乐编辑框", "D:\\a.mp3\r\nD:\\b.mp3", "D:\\a.mp3"},
        {"窗口内容编辑框", "第一行\r\n第二行", "第一行\r\n第二行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Driver w(9, 0, 0);
        ASSERT_TRUE(w.paste(c.field, c.pasted));
        EXPECT_EQ(w.text(c.field), c.kept);
    }
}

// A paste the field does not take must not leave a target that fires within the click.
TEST(FieldInput, RefusedPasteArmsNothingBySurprise) {
    Driver w(10, 45, 20);
    w.type("时编辑框", "10");
    w.paste("分编辑框", "５９");
    w.paste("秒编辑框", "ab");
    w.click("定时图形按钮");
    EXPECT_EQ(w.messages(), Texts{"message 小于当前时间"});
    EXPECT_TRUE(w.powerRequests().empty());
    EXPECT_EQ(w.engine.state().scheduleArmed, 0);
}

// Every control's state, the engine's state and the requests made.
struct Snapshot {
    std::map<std::string, std::string> controls;
    std::vector<std::int32_t> state;
    Texts requests;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Driver& w, const std::vector<std::string>& names) {
    Snapshot s;
    for (const std::string& n : names) {
        const ControlDesc& c = w.rt.control(kMainWindow, n);
        s.controls[n] = c.text + "|" + std::to_string(c.enabled) + std::to_string(c.visible) +
                        std::to_string(c.checked) + "|" + std::to_string(c.period);
    }
    const TimerState& t = w.engine.state();
    s.state = {t.targetHour,     t.targetMinute,   t.targetSecond,  t.scheduleArmed, t.countdownElapsed,
               t.countdownTotal, t.remainingTotal, t.remainingHours, t.remainingMinutes};
    s.requests = w.rt.requests();
    return s;
}

// Enter and Escape are the dialog commands OK and Cancel; MainWindow has no
// such buttons, so with the focus in any field they change nothing: least of
// all stop a running countdown or drop an armed schedule.
TEST(FieldInput, EnterAndEscapeChangeNothing) {
    using Setup = std::function<void(Driver&)>;
    const struct {
        const char* name;
        Setup setup;
    } states[] = {
        {"nothing armed", [](Driver&) {}},
        {"a countdown running",
         [](Driver& w) {
             w.showCountdownButtons();
             w.type("编辑框2", "5");
             w.click("计时图形按钮");
             w.tick();
         }},
        {"a clock-time schedule armed",
         [](Driver& w) {
             w.enterClockTarget("23", "30", "0");
             w.click("定时图形按钮");
             w.tick();
         }},
    };
    const char* const focus[] = {"时编辑框", "分编辑框", "秒编辑框", "编辑框1", "编辑框2", "编辑框3",
                                 "时编辑框1", "分编辑框1", "秒编辑框1", "运行程序编辑框", "播放音乐编辑框",
                                 "窗口内容编辑框", ""};
    for (const auto& st : states) {
        Driver w(20, 0, 0, 0);  // armed as the second turns: the next tick shows the next second
        MainWindow described(w.app);
        std::vector<std::string> names;
        for (const ControlDesc& c : described.describe().controls) names.push_back(c.name);
        st.setup(w);
        for (const char* field : focus) {
            for (DialogKey key : {DialogKey::Enter, DialogKey::Escape}) {
                // A multi-line box takes Enter as a line break.
                if (key == DialogKey::Enter && std::string_view(field) == "窗口内容编辑框") continue;
                SCOPED_TRACE(testing::Message() << st.name << ", focus in " << (*field ? field : "the window")
                                                << (key == DialogKey::Enter ? ", Enter" : ", Escape"));
                // A locked field has no focus; the key then goes to the window.
                if (*field && !w.enabled(field)) continue;
                if (*field) w.showPageOf(field);
                const Snapshot before = snapshot(w, names);
                ASSERT_TRUE(w.press(field, key));
                EXPECT_TRUE(snapshot(w, names) == before);
            }
        }
        // What was running runs on.
        const std::string line = w.text("现在时间标签3");
        w.tick();
        if (std::string_view(st.name) == "a countdown running") {
            EXPECT_EQ(w.period("时钟2"), 1000);
            EXPECT_NE(w.text("现在时间标签3"), line);
        }
    }
}

} // namespace
} // namespace oravix
