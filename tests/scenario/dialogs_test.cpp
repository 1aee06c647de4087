// The secondary windows: where they open, what they play and show, and every way they close.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/headless/driver.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;

// What a person saw while a window was open.
struct Seen {
    // Stays false when the window doesn't exist, and then the other fields keep their defaults and
    // mean nothing.
    bool open = false;
    Rect place;
    std::string text;  // 编辑框1, where the window has one
    bool mainVisible = false;
};

// Call it from inside an onModal handler, while the window is up. After the opener returns the
// window is gone, and this gives back an empty Seen with open false.
Seen look(HeadlessRuntime& rt, std::string_view window) {
    Seen s;
    s.open = rt.windowExists(window);
    if (!s.open) return s;
    s.place = {rt.geometry(window, "", Geometry::Left), rt.geometry(window, "", Geometry::Top),
               rt.geometry(window, "", Geometry::Width), rt.geometry(window, "", Geometry::Height)};
    // AboutAuthorWindow has no 编辑框1, its words stand in two labels, so text stays empty for it and
    // a test that needs them reads the label itself.
    if (window != window::AboutAuthorWindow) s.text = rt.text(window, dlg::编辑框1);
    s.mainVisible = rt.visible(kMain, "");
    return s;
}

// The ways a person closes a window.
struct Closer {
    const char* what;
    // Returns whether the action reached the window. The tests count on false once the window is
    // gone.
    std::function<bool(HeadlessRuntime&, std::string_view)> close;
};
// Two clicks, two keys and a close request. The keys go to the window itself, given as an empty
// control name, not to one of its controls.
const Closer kClosers[] = {
    {"OK button", [](HeadlessRuntime& r, std::string_view w) { return r.click(w, dlg::图形按钮1); }},
    {"close button", [](HeadlessRuntime& r, std::string_view w) { return r.click(w, dlg::图形按钮2); }},
    {"Enter", [](HeadlessRuntime& r, std::string_view w) { return r.pressKey(w, "", DialogKey::Enter); }},
    {"Escape", [](HeadlessRuntime& r, std::string_view w) { return r.pressKey(w, "", DialogKey::Escape); }},
    {"Alt+F4", [](HeadlessRuntime& r, std::string_view w) { return r.requestClose(w); }},
};

// The frames' sizes.
struct Size {
    int width, height;
};
constexpr Size kTextWindow{300, 200}, kMessageBox{200, 121};

struct Opener {
    const char* what;
    // Must be the name of the window that open brings up, since the handlers look at and close the
    // window by this name.
    std::string_view window;
    std::function<void(Driver&)> open;
    bool fromMenu;  // needs MainWindow on the screen
    Size size;
};

// Opens the entry panel with 超级按钮3, then clicks the entry in it. The window's handler runs during
// that last click, so onModal must be set before this is called.
void menuEntry(Driver& p, const char* entry) {
    p.rt.mouseMove(kMain, "超级按钮3");
    p.rt.click(kMain, "超级按钮3");
    p.rt.click(kMain, entry);
}

// The label is more than a trace text: one that ends in "entry" also gets the check that the
// entry's panel has closed, so keep that ending for panel entries alone.
const Opener kOpeners[] = {
    {"即时帮助 entry", window::HelpWindow, [](Driver& p) { menuEntry(p, "超级按钮15"); }, true, kTextWindow},
    {"帮助 button", window::HelpWindow, [](Driver& p) { p.rt.click(kMain, "图形按钮5"); }, true, kTextWindow},
    {"help, as the notification area opens it", window::HelpWindow, [](Driver& p) { openHelpWindow(p.app); }, false,
     kTextWindow},
    {"关于作者 entry", window::AboutAuthorWindow, [](Driver& p) { menuEntry(p, "超级按钮14"); }, true, kTextWindow},
    {"about, as the notification area opens it", window::AboutAuthorWindow,
     [](Driver& p) { openAboutAuthorWindow(p.app); }, false, kTextWindow},
    {"软件说明 entry", window::SoftwareNotesWindow, [](Driver& p) { menuEntry(p, "超级按钮13"); }, true, kTextWindow},
    {"reminder box", window::ReminderBox, [](Driver& p) { openReminderBox(p.app); }, false, kMessageBox},
    {"information box", window::InfoBox, [](Driver& p) { openInfoBox(p.app); }, false, kMessageBox},
};

// The cue each window plays on opening.
std::string openCue(std::string_view window) {
    // Written just as the request log records it, with the "sound " prefix, because the tests
    // compare whole log lines. Only the reminder has a cue of its own.
    return window == window::ReminderBox ? "sound reminder.wav" : "sound open.wav";
}

// Runs 20 cases: the four openers that need MainWindow at two places each, and the four direct
// ones at three, the third with MainWindow hidden.
TEST(Dialogs, EachOpensFromEachOpenerBesideMainWindowWhereverItIs) {
    struct Main {
        const char* what;
        int left, top;
        bool hidden;
    };
    const Main mains[] = {{"at its start place", 50, 50, false},
                          {"dragged", 612, 403, false},
                          {"hidden in the notification area after a drag", 700, 20, true}};
    for (const Opener& o : kOpeners) {
        for (const Main& m : mains) {
            // These openers click in MainWindow, which a person can't do while it is hidden.
            if (o.fromMenu && m.hidden) continue;
            SCOPED_TRACE(std::string(o.what) + ", MainWindow " + m.what);
            // A fresh driver and system for each case, so that the request log compared below
            // holds this opening alone.
            Driver p(std::make_shared<HeadlessSystem>());
            p.start();
            p.rt.setGeometry(kMain, "", Geometry::Left, m.left);
            p.rt.setGeometry(kMain, "", Geometry::Top, m.top);
            // Hidden only after it is placed, so the window has to be set beside a MainWindow that
            // nobody sees but that still has a position.
            if (m.hidden) p.rt.setVisible(kMain, "", false);
            Seen seen;
            // Registered before the opener runs, because the window is both opened and closed
            // within that one call. What the checks below need is copied into seen here.
            p.rt.onModal([&] {
                seen = look(p.rt, o.window);
                p.rt.click(o.window, dlg::图形按钮2);
            });
            o.open(p);
            // AboutAuthorWindow keeps the place the platform gives it.
            const bool beside = o.window != window::AboutAuthorWindow;
            EXPECT_TRUE(seen.open);
            // The offset from MainWindow is 58 across and 40 down: dragged to (612, 403), the
            // window opens at (670, 443). No work area comes into play at these places.
            EXPECT_EQ(seen.place.left, beside ? m.left + 58 : 50);
            EXPECT_EQ(seen.place.top, beside ? m.top + 40 : 50);
            EXPECT_EQ(seen.place.width, o.size.width);
            EXPECT_EQ(seen.place.height, o.size.height);
            // Opening a window must neither hide MainWindow nor bring a hidden one back, and the
            // check after closing asks the same again.
            EXPECT_EQ(seen.mainVisible, !m.hidden);
            EXPECT_FALSE(p.rt.windowExists(o.window));
            // The whole log in order: a missing cue, a second one or a request in between fails
            // here.
            EXPECT_EQ(p.rt.requests(), (Texts{"open " + std::string(o.window), openCue(o.window), "sound close.wav"}));
            // An entry's panel is closed; MainWindow is as it was.
            if (std::string_view(o.what).ends_with("entry")) {
                EXPECT_FALSE(p.rt.visible(kMain, mainw::外形框3));
            }
            EXPECT_EQ(p.rt.visible(kMain, ""), !m.hidden);
            EXPECT_EQ(p.rt.geometry(kMain, "", Geometry::Left), m.left);
        }
    }
}

// Each of six openers is tried with each of five closers, and the log must show one closing sound
// however the window went.
TEST(Dialogs, BothButtonsBothKeysAndAltF4CloseWithOneCloseSound) {
    for (const Opener& o : kOpeners) {
        // Skips the direct openers of the help and about windows, which the menu openers already
        // cover. The reminder and information boxes have no menu opener, so their direct ones
        // stay.
        if (!o.fromMenu && o.window != window::ReminderBox && o.window != window::InfoBox) continue;
        for (const Closer& c : kClosers) {
            SCOPED_TRACE(std::string(o.what) + " closed by " + c.what);
            Driver p(std::make_shared<HeadlessSystem>());
            p.start();
            bool closed = false;
            Texts whileOpen;
            p.rt.onModal([&] {
                closed = c.close(p.rt, o.window);
                // A copy taken right after the close, before the repeated attempts. Comparing it
                // with the final log shows that neither those attempts nor the return from the
                // opener added anything.
                whileOpen = p.rt.requests();
                // Nothing else reaches the gone window: no second close sound.
                for (const Closer& again : kClosers) EXPECT_FALSE(again.close(p.rt, o.window)) << again.what;
            });
            o.open(p);
            EXPECT_TRUE(closed);
            EXPECT_EQ(whileOpen, (Texts{"open " + std::string(o.window), openCue(o.window), "sound close.wav"}));
            EXPECT_EQ(p.rt.requests(), whileOpen);
            EXPECT_FALSE(p.rt.windowExists(o.window));
            // Closing a secondary window must not end the program or take MainWindow along.
            EXPECT_TRUE(p.rt.windowExists(kMain));
        }
    }
}

// The second copy finds the first one running, shows AlreadyRunningBox during its start, and exits
// once the box is closed.
TEST(Dialogs, TheRefusedCopysBoxEndsItWhicheverWayItIsClosed) {
    for (const Closer& c : kClosers) {
        SCOPED_TRACE(c.what);
        auto system = std::make_shared<HeadlessSystem>();
        // Both drivers share one system, which is how the second start can notice the first. With
        // a system each, no box would open.
        Driver first(system);
        first.start();
        // A box placed beside this MainWindow would stand at 658, so finding it at 50 shows that
        // it keeps the start place instead.
        first.rt.setGeometry(kMain, "", Geometry::Left, 600);  // not where the box goes
        Driver second(system);
        Rect place;
        // Set before start, because the box opens and closes inside that call.
        second.rt.onModal([&] {
            // Only the corner is compared, so width and height are left at zero.
            place = {second.rt.geometry(window::AlreadyRunningBox, "", Geometry::Left),
                     second.rt.geometry(window::AlreadyRunningBox, "", Geometry::Top), 0, 0};
            c.close(second.rt, window::AlreadyRunningBox);
        });
        // A refused start still returns 0, so the exit flag and the log's last line are what tell
        // it from a normal one.
        EXPECT_EQ(second.start(), 0);
        EXPECT_TRUE(second.rt.exited());
        EXPECT_EQ(place.left, 50);
        EXPECT_EQ(place.top, 50);
        // The closing sound comes before the exit request, whichever way the box was closed.
        EXPECT_EQ(second.rt.requests(), (Texts{"open AlreadyRunningBox", "sound open.wav", "sound close.wav", "exit 0"}));
    }
}

// This window opens at the platform's place and takes the offset from MainWindow only on closing:
// from (50, 50) to (300 + 58, 200 + 40), which is (358, 240).
TEST(Dialogs, AboutAuthorWindowMovesBesideMainWindowWhenAskedToClose) {
    for (const Closer& c : kClosers) {
        SCOPED_TRACE(c.what);
        Driver p(std::make_shared<HeadlessSystem>());
        p.start();
        p.rt.setGeometry(kMain, "", Geometry::Left, 300);
        p.rt.setGeometry(kMain, "", Geometry::Top, 200);
        Rect before;
        p.rt.onModal([&] {
            // Read before the close action, since that action is what moves the window.
            before = look(p.rt, window::AboutAuthorWindow).place;
            c.close(p.rt, window::AboutAuthorWindow);
        });
        menuEntry(p, "超级按钮14");
        EXPECT_EQ(before.left, 50);
        EXPECT_EQ(before.top, 50);
        // The window is gone by now, so its last place comes from what the runtime kept when it
        // was destroyed.
        const auto last = p.rt.placeWhenDestroyed(window::AboutAuthorWindow);
        // Stops here if no place was kept, because the next lines dereference it.
        ASSERT_TRUE(last);
        EXPECT_EQ(last->left, 358);
        EXPECT_EQ(last->top, 240);
    }
}

TEST(Dialogs, TitlesSizesAndButtonSetsOfTheFrame) {
    struct Case {
        std::string_view window;
        std::function<void(Driver&)> open;
        // Only width and height are used; the corner is left at zero.
        Rect size;
        const char* caption;
        const char* groupCaption;
        // The start of the picture's name; "_normal.gif" is added for the picture at index 0.
        const char* okSet;
    };
    const Case cases[] = {
        {window::HelpWindow, [](Driver& p) { openHelpWindow(p.app); }, {0, 0, 300, 200}, "    帮助窗口  版本：V0401",
         "程序使用说明书", "btn_dlgclose"},
        {window::AboutAuthorWindow, [](Driver& p) { openAboutAuthorWindow(p.app); }, {0, 0, 300, 200},
         "    关于作者 版本：V0401", "", "btn_dlgclose"},
        {window::SoftwareNotesWindow, [](Driver& p) { openSoftwareNotesWindow(p.app); }, {0, 0, 300, 200},
         "    软件说明  版本：V0401", "软件使用条款", "btn_dlgclose"},
        {window::InfoBox, [](Driver& p) { openInfoBox(p.app); }, {0, 0, 200, 121}, "    信息提示框 版本：V0401", "",
         "btn_ok"},
        {window::ReminderBox, [](Driver& p) { openReminderBox(p.app); }, {0, 0, 200, 121},
         "    任务提醒框 版本：V0401", "", "btn_ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Driver p(std::make_shared<HeadlessSystem>());
        p.start();
        p.rt.onModal([&] {
            // The two frames name their group box differently: 分组框4 in the 300-wide one, 分组框1 in
            // the 200-wide one. A frame of another width would need its own case here.
            const std::string group = c.size.width == 300 ? "分组框4" : "分组框1";
            EXPECT_EQ(p.rt.geometry(c.window, "", Geometry::Width), c.size.width);
            EXPECT_EQ(p.rt.geometry(c.window, "", Geometry::Height), c.size.height);
            EXPECT_EQ(p.rt.text(c.window, "标签8"), c.caption);
            EXPECT_EQ(p.rt.text(c.window, group), c.groupCaption);
            EXPECT_EQ(p.rt.control(c.window, dlg::图形按钮1).pictures[0], std::string(c.okSet) + "_normal.gif");
            EXPECT_EQ(p.rt.control(c.window, dlg::图形按钮2).pictures[0], "btn_close_normal.gif");
            EXPECT_EQ(p.rt.control(c.window, "图片框2").picture, "program.ico");
            p.rt.click(c.window, dlg::图形按钮1);
        });
        c.open(p);
        EXPECT_FALSE(p.rt.windowExists(c.window));
    }
}

// A control's place in window coordinates: its own place plus its containers'.
Rect inWindow(HeadlessRuntime& rt, std::string_view window, std::string_view control) {
    // A control's rectangle is relative to its parent, so the corners add up on the way out: a
    // control at (4, 16) in a parent at (9, 29) comes out at (13, 45). Width and height stay as
    // they are.
    Rect r = rt.control(window, control).rect;
    // An empty parent name means the window itself, which ends the walk. A control directly in the
    // window skips the loop.
    for (std::string parent = rt.control(window, control).parent; !parent.empty();
         parent = rt.control(window, parent).parent) {
        r.left += rt.control(window, parent).rect.left;
        r.top += rt.control(window, parent).rect.top;
    }
    return r;
}

TEST(Dialogs, EveryControlAtItsPlaceInTheWindow) {
    struct Place {
        const char* control;
        Rect rect;
    };
    struct Case {
        std::string_view window;
        std::function<void(Driver&)> open;
        std::vector<Place> places;
    };
    // The frame shared by the three 300 x 200 windows, in window coordinates. A change here moves
    // the expectation for all three.
    const std::vector<Place> large{{"外形框7", {1, 1, 298, 198}}, {"标签8", {2, 2, 296, 20}},   {"图片框2", {2, 2, 20, 20}},
                                   {"图形按钮2", {277, 2, 20, 20}}, {"分组框4", {9, 29, 283, 139}}, {"图形按钮1", {230, 172, 60, 20}},
                                   {"标签1", {0, 0, 300, 200}}};
    // The same for the two 200 x 121 boxes, whose frame uses other names for the border and the
    // group box.
    const std::vector<Place> small{{"外形框1", {2, 2, 196, 117}}, {"标签8", {2, 2, 195, 20}},  {"图片框2", {5, 2, 20, 20}},
                                   {"图形按钮2", {175, 2, 20, 20}}, {"分组框1", {8, 22, 184, 70}}, {"图形按钮1", {132, 95, 60, 20}},
                                   {"标签1", {0, 0, 200, 121}}};
    // Takes both lists by value, so adding one window's content never alters the shared frame.
    auto with = [](std::vector<Place> frame, std::vector<Place> content) {
        frame.insert(frame.end(), content.begin(), content.end());
        return frame;
    };
    const Case cases[] = {
        {window::HelpWindow, [](Driver& p) { openHelpWindow(p.app); }, with(large, {{"编辑框1", {13, 45, 272, 112}}})},
        {window::AboutAuthorWindow, [](Driver& p) { openAboutAuthorWindow(p.app); },
         with(large, {{"图片框1", {17, 38, 56, 49}}, {"透明标签1", {72, 40, 208, 64}}, {"透明标签2", {24, 101, 252, 60}}})},
        {window::SoftwareNotesWindow, [](Driver& p) { openSoftwareNotesWindow(p.app); },
         with(large, {{"图片框1", {16, 47, 56, 49}}, {"编辑框1", {72, 48, 211, 108}}})},
        {window::ReminderBox, [](Driver& p) { openReminderBox(p.app); }, with(small, {{"编辑框1", {11, 35, 173, 53}}})},
        {window::InfoBox, [](Driver& p) { openInfoBox(p.app); },
         with(small, {{"图片框1", {12, 37, 40, 40}}, {"编辑框1", {59, 51, 121, 32}}})},
    };
    for (const Case& c : cases) {
        Driver p(std::make_shared<HeadlessSystem>());
        p.start();
        p.rt.onModal([&] {
            for (const Place& place : c.places) {
                SCOPED_TRACE(std::string(c.window) + "." + place.control);
                const Rect r = inWindow(p.rt, c.window, place.control);
                // Compared as arrays so that a failure prints all four numbers together.
                EXPECT_EQ((std::array{r.left, r.top, r.width, r.height}),
                          (std::array{place.rect.left, place.rect.top, place.rect.width, place.rect.height}));
            }
            p.rt.click(c.window, dlg::图形按钮1);
        });
        c.open(p);
    }
}

TEST(Dialogs, HelpShowsTheUsageTextAtEachOpening) {
    const std::string start =
        "\r\n　　　欢迎使用Oravix——版本：0410\r\n　功能介绍\r\n　一：定时关机、重启、注销、待机\r\n"
        "　二：倒计时关机、重启、注销、待机\r\n　三：定时执行程序、播放音乐、提醒功能\r\n\r\n" +
        std::string(42, '=') +
        "\r\n　因为功能不多，相信您也能看明白\r\n　在此就不多说了！祝：身体健康！工作顺利！\r\n\r\n";
    const std::string end = "　　　　　　　　编写日期：2004年01月06日";
    Driver p(std::make_shared<HeadlessSystem>());
    p.start();
    Texts shown;
    for (int opening = 0; opening < 2; ++opening) {
        p.rt.onModal([&] {
            shown.push_back(p.rt.text(window::HelpWindow, dlg::编辑框1));
            // Blanks the box before closing. If the text were kept between openings, the second
            // one would show an empty box and differ from the first.
            p.rt.setText(window::HelpWindow, dlg::编辑框1, "");
            p.rt.click(window::HelpWindow, dlg::图形按钮1);
        });
        p.rt.click(kMain, "图形按钮5");
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    const std::string& text = shown[0];
    // This and the next check must stop the test, because the credits are cut out below by the
    // lengths of start and end.
    ASSERT_TRUE(text.starts_with(start)) << text;
    ASSERT_TRUE(text.ends_with(end)) << text;
    // Between them three credit lines of our own, each indented with full-width spaces.
    const std::string credits = text.substr(start.size(), text.size() - start.size() - end.size());
    int lines = 0;
    for (std::size_t at = 0; at < credits.size(); ++lines) {
        const std::size_t eol = credits.find("\r\n", at);
        // Must stop the test: npos + 2 wraps round to 1, and the loop would then never reach the
        // end.
        ASSERT_NE(eol, std::string::npos) << credits;
        // A full-width space takes three bytes in UTF-8, hence the length 3.
        EXPECT_TRUE(credits.compare(at, 3, "　") == 0) << credits.substr(at, eol - at);
        at = eol + 2;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_NE(credits.find("Oravix"), std::string::npos);
    EXPECT_NE(credits.find("@oravix.example.org"), std::string::npos);
}

TEST(Dialogs, EachOpeningIsAFreshWindow) {
    struct Case {
        std::string_view window;
        std::function<void(Driver&)> open;
        std::string_view control;
    };
    // Each case names the control that holds the window's words: a label for AboutAuthorWindow,
    // the edit box for the others.
    const Case cases[] = {
        {window::SoftwareNotesWindow, [](Driver& p) { menuEntry(p, "超级按钮13"); }, dlg::编辑框1},
        {window::AboutAuthorWindow, [](Driver& p) { menuEntry(p, "超级按钮14"); }, dlg::透明标签1},
        {window::InfoBox, [](Driver& p) { openInfoBox(p.app); }, dlg::编辑框1},
        {window::ReminderBox, [](Driver& p) { openReminderBox(p.app); }, dlg::编辑框1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Driver p(std::make_shared<HeadlessSystem>());
        p.start();
        std::vector<Seen> seen;
        for (int opening = 0; opening < 2; ++opening) {
            p.rt.onModal([&] {
                Seen s = look(p.rt, c.window);
                // Replaces what look read, since look leaves the text empty for AboutAuthorWindow.
                s.text = p.rt.text(c.window, c.control);
                seen.push_back(s);
                // What the first opening leaves behind must not show in the second.
                p.rt.setText(c.window, c.control, "changed");
                p.rt.setGeometry(c.window, "", Geometry::Left, 5);
                p.rt.setVisible(c.window, dlg::图形按钮1, false);
                // Closed with the other button, as 图形按钮1 has just been hidden.
                p.rt.click(c.window, dlg::图形按钮2);
            });
            c.open(p);
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].text, seen[0].text);
        EXPECT_NE(seen[1].text, "changed");
        EXPECT_EQ(seen[1].place.left, seen[0].place.left);
        // Each opening logs three requests, open, cue and close, so index 3 is where the second
        // opening begins.
        EXPECT_EQ(p.rt.requests().front(), p.rt.requests().at(3));  // opened twice, closed once each
    }
}

TEST(Dialogs, AboutAndNotesTellTheirStoryAndTerms) {
    Driver p(std::make_shared<HeadlessSystem>());
    p.start();
    std::string start, end, terms;
    // Two handlers are registered ahead, one for each window. They are used up in this order, so
    // the two menuEntry calls below must keep it.
    p.rt.onModal([&] {
        start = p.rt.text(window::AboutAuthorWindow, dlg::透明标签1);
        end = p.rt.text(window::AboutAuthorWindow, dlg::透明标签2);
        EXPECT_EQ(p.rt.control(window::AboutAuthorWindow, dlg::图片框1).picture, "program.ico");
        p.rt.click(window::AboutAuthorWindow, dlg::图形按钮1);
    });
    p.rt.onModal([&] {
        terms = p.rt.text(window::SoftwareNotesWindow, dlg::编辑框1);
        EXPECT_EQ(p.rt.control(window::SoftwareNotesWindow, dlg::图片框1).picture, "program.ico");
        // The terms box is for reading, and the Tab key passes it by.
        EXPECT_FALSE(p.rt.control(window::SoftwareNotesWindow, dlg::编辑框1).tabStop);
        p.rt.click(window::SoftwareNotesWindow, dlg::图形按钮1);
    });
    menuEntry(p, "超级按钮14");
    menuEntry(p, "超级按钮13");
    EXPECT_TRUE(start.starts_with("　　")) << start;
    EXPECT_NE(start.find("Windows 2000"), std::string::npos) << start;
    EXPECT_TRUE(end.ends_with("2004-01-06")) << end;
    // Two paragraphs, each opened by two full-width spaces.
    const std::size_t split = terms.find("\r\n");
    ASSERT_NE(split, std::string::npos);
    EXPECT_TRUE(terms.starts_with("　　")) << terms;
    // Six bytes are two full-width spaces. The 2 added to split skips the line break itself.
    EXPECT_EQ(terms.compare(split + 2, 6, "　　"), 0) << terms;
    // No further line break means exactly two paragraphs, with none after the last.
    EXPECT_EQ(terms.find("\r\n", split + 2), std::string::npos) << terms;
    for (const char* part : {"Windows98、ME、2000、XP和2003", "@oravix.example.org", "电话", "意见和建议"})
        EXPECT_NE(terms.find(part), std::string::npos) << part;
}

TEST(Dialogs, BoxesOpenedWithoutAReminderShowTheirStoredTexts) {
    Driver p(std::make_shared<HeadlessSystem>());
    p.start();
    // Checked, but nothing to remind of: the stored texts stay.
    p.rt.setPage(kMain, "选择夹1", 2);
    p.rt.click(kMain, mainw::弹出窗口选择框);
    std::string reminder, info;
    p.rt.onModal([&] {
        reminder = p.rt.text(window::ReminderBox, dlg::编辑框1);
        p.rt.click(window::ReminderBox, dlg::图形按钮1);
    });
    p.rt.onModal([&] {
        info = p.rt.text(window::InfoBox, dlg::编辑框1);
        p.rt.click(window::InfoBox, dlg::图形按钮1);
    });
    openReminderBox(p.app);
    openInfoBox(p.app);
    // Only the beginning is compared, because an address follows it; the information box's text
    // has none and is compared whole.
    EXPECT_TRUE(reminder.starts_with("获取信息内容！失败！请告知我们！E-mail:")) << reminder;
    EXPECT_NE(reminder.find("@oravix.example.org"), std::string::npos) << reminder;
    EXPECT_EQ(info, "获取信息失败！请告知我们！");
}

// A dialog beside MainWindow is moved back only as far as it takes to lie in
// the work area of the monitor nearest to its place.
TEST(Dialogs, PlacedBesideMainWindowButNeverOffTheScreen) {
    const Rect primary{0, 0, 1920, 1040};  // 1920 x 1080 less a 40-pixel taskbar
    struct Case {
        const char* what;
        std::vector<Rect> areas;
        int mainLeft, mainTop;
        std::string_view window;
        int left, top;
    };
    // Each expected place is MainWindow's plus (58, 40), then moved inside. Over the right edge,
    // 1700 + 58 = 1758 becomes 1920 - 300 = 1620. For the monitor on the left, the window would
    // span -142 to 158, more of it on the first screen, yet it belongs at -300: its corner decides
    // the monitor.
    const Case cases[] = {
        {"inside: as placed", {primary}, 1000, 700, window::HelpWindow, 1058, 740},
        {"inside, just touching both edges", {primary}, 1562, 800, window::HelpWindow, 1620, 840},
        {"over the right edge", {primary}, 1700, 300, window::HelpWindow, 1620, 340},
        {"over the bottom edge", {primary}, 300, 900, window::HelpWindow, 358, 840},
        {"MainWindow dragged into the bottom-right corner", {primary}, 1620, 846, window::HelpWindow, 1620, 840},
        {"a small box, MainWindow partly off the corner", {primary}, 1750, 950, window::InfoBox, 1720, 919},
        {"on a second monitor, over its edges", {primary, {1920, 0, 1280, 1024}}, 3000, 900, window::HelpWindow, 2900,
         824},
        {"a monitor left of the first", {primary, {-1280, 0, 1280, 1024}}, -200, 100, window::SoftwareNotesWindow, -300,
         140},
        {"a monitor that is gone", {primary}, 2500, 1500, window::HelpWindow, 1620, 840},
        {"above and left of every screen", {primary}, -400, -300, window::ReminderBox, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver p(std::make_shared<HeadlessSystem>());
        p.start();
        p.rt.setWorkAreas(c.areas);
        p.rt.setGeometry(kMain, "", Geometry::Left, c.mainLeft);
        p.rt.setGeometry(kMain, "", Geometry::Top, c.mainTop);
        Seen seen;
        p.rt.onModal([&] {
            seen = look(p.rt, c.window);
            p.rt.click(c.window, dlg::图形按钮2);
        });
        // A case for another window needs its own line here, or nothing opens and the check for
        // seen.open fails. AboutAuthorWindow is left out because it doesn't open beside
        // MainWindow.
        if (c.window == window::HelpWindow) openHelpWindow(p.app);
        if (c.window == window::InfoBox) openInfoBox(p.app);
        if (c.window == window::ReminderBox) openReminderBox(p.app);
        if (c.window == window::SoftwareNotesWindow) openSoftwareNotesWindow(p.app);
        // Without an open window the place would be meaningless, so the test ends here and the
        // remaining cases don't run.
        ASSERT_TRUE(seen.open);
        EXPECT_EQ(seen.place.left, c.left);
        EXPECT_EQ(seen.place.top, c.top);
    }
}

}  // namespace
}  // namespace oravix::test
