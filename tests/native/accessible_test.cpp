// What a screen reader hears of a control: its kind's row (runtime/control_kinds.h)
// with its description. The Win32 objects answer exactly this; Wine's own would call
// every control a generic client, so the roles are checked here.
#include <gtest/gtest.h>

#include <string>

#include "runtime/control_kinds.h"

namespace oravix {
namespace {

ControlDesc described(ControlKind kind, std::string text = {}) {
    ControlDesc d;
    d.kind = kind;
    d.text = std::move(text);
    return d;
}

TEST(Accessible, EachControlOfTheProgramIsHeardAsWhatItIs) {
    ControlDesc menuBar = described(ControlKind::SuperButton, "&S.系统设置");
    menuBar.accPopup = "外形框2";
    ControlDesc close = described(ControlKind::PictureButton);
    close.accName = "关闭";
    ControlDesc field = described(ControlKind::Edit, "23");
    field.accName = "定时关机 时";
    ControlDesc message = described(ControlKind::Edit, "将在 30 秒后关闭系统");
    message.readOnly = true;
    ControlDesc emptyNote = described(ControlKind::Edit);
    emptyNote.readOnly = true;
    ControlDesc strip = described(ControlKind::Label, "    Oravix  版本：V0401 作者：Oravix");
    strip.accHidden = true;
    ControlDesc namedPicture = described(ControlKind::Picture);
    namedPicture.accName = "警告";
    ControlDesc disabledFrame = described(ControlKind::PushButton);
    disabledFrame.enabled = false;
    ControlDesc panel = described(ControlKind::Shape);
    panel.accRole = AccRole::MenuPopup;
    panel.accName = "系统设置";
    ControlDesc panelEntry = described(ControlKind::SuperButton, "&U.基本设置");
    panelEntry.accRole = AccRole::MenuItem;
    ControlDesc browse = described(ControlKind::PictureButton, "浏览(&A)");
    browse.accName = "浏览 运行程序";
    const struct {
        const char* what;
        ControlDesc desc;
        AccRole role;
        std::string name;      // empty and out: not read at all
        bool out;
        std::string shortcut;
    } cases[] = {
        {"menu-bar entry", menuBar, AccRole::ButtonMenu, "系统设置", false, "Alt+S"},
        {"panel entry", panelEntry, AccRole::MenuItem, "基本设置", false, "Alt+U"},
        {"open panel: the menu of its menu-bar entry", panel, AccRole::MenuPopup, "系统设置", false, ""},
        {"one of two 浏览: what it chooses", browse, AccRole::PushButton, "浏览 运行程序", false, "Alt+A"},
        {"OK button", described(ControlKind::PictureButton, "确定(&E)"), AccRole::PushButton, "确定", false, "Alt+E"},
        {"picture button with a caption", described(ControlKind::PictureButton, "开始"), AccRole::PushButton, "开始", false, ""},
        {"close button", close, AccRole::PushButton, "关闭", false, ""},
        {"time field", field, AccRole::Text, "定时关机 时", false, ""},
        {"field without a name: its content is no name", described(ControlKind::Edit, "23"), AccRole::Text, "", false, ""},
        {"message", message, AccRole::StaticText, "将在 30 秒后关闭系统", false, ""},
        {"empty message", emptyNote, AccRole::StaticText, "", true, ""},
        {"clock line", described(ControlKind::Label, " 现在时间：2024-05-01 10:00:00"), AccRole::StaticText,
         "现在时间：2024-05-01 10:00:00", false, ""},
        {"separator", described(ControlKind::Label), AccRole::StaticText, "", true, ""},
        {"title strip", strip, AccRole::StaticText, "Oravix  版本：V0401 作者：Oravix", true, ""},
        {"group box", described(ControlKind::GroupBox, "设置时间"), AccRole::Grouping, "设置时间", false, ""},
        {"group box without a caption", described(ControlKind::GroupBox), AccRole::Grouping, "", true, ""},
        {"panel face", described(ControlKind::Shape), AccRole::None, "", true, ""},
        {"tab control", described(ControlKind::Tab), AccRole::PageTabList, "", true, ""},
        {"icon", described(ControlKind::Picture), AccRole::Graphic, "", true, ""},
        {"named picture", namedPicture, AccRole::Graphic, "警告", false, ""},
        {"covering frame", disabledFrame, AccRole::PushButton, "", true, ""},
        {"radio button", described(ControlKind::Radio, "关机"), AccRole::RadioButton, "关机", false, ""},
        {"radio button with its letter", described(ControlKind::Radio, "定时关机(&D)"), AccRole::RadioButton, "定时关机",
         false, "Alt+D"},
        {"check box", described(ControlKind::Check, "运行程序"), AccRole::CheckButton, "运行程序", false, ""},
        {"progress bar", described(ControlKind::Progress), AccRole::ProgressBar, "", false, ""},
        {"drop-down", described(ControlKind::DropDown, "render.exe"), AccRole::ComboBox, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(accessibleRole(c.desc), c.role);
        EXPECT_EQ(outOfAccessibleTree(c.desc, c.desc.text), c.out);
        EXPECT_EQ(accessibleName(c.desc, c.desc.text), c.name);
        EXPECT_EQ(accessibleShortcut(c.desc, c.desc.text), c.shortcut);
    }
}

TEST(Accessible, ACaptionIsSpokenWithoutItsAccessMark) {
    const struct {
        const char* caption;
        const char* spoken;
    } cases[] = {
        {"&S.系统设置", "系统设置"}, {"&H.帮助", "帮助"},     {"确定(&E)", "确定"},  {"浏览(&A)", "浏览"},
        {"(&H).即时帮助", "即时帮助"},                        {"A&&B", "A&B"},       {"&Open", "Open"},
        {"    关于作者 版本：V0401", "关于作者 版本：V0401"}, {"\xE3\x80\x80全角\xE3\x80\x80", "全角"},
        {"", ""},                                              {"&", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(spokenCaption(c.caption), c.spoken);
    }
}

TEST(Accessible, AMenuItemIsGivenItsWordsFirstAndItsLetterAfter) {
    const struct {
        const char* caption;
        const char* given;
    } cases[] = {
        {"(&H).即时帮助", "即时帮助(&H)"}, {"&S.系统设置", "系统设置(&S)"}, {"确定(&E)", "确定(&E)"},
        {"打开程序", "打开程序"},           {"(&A).A&&B", "A&&B(&A)"},       {"-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(menuItemText(c.caption), c.given);
    }
}

// Kinds without a face are never in a window, so never read.
TEST(Accessible, OnlyKindsWithAFaceHaveARole) {
    for (const KindTraits& t : kKindTraits) {
        SCOPED_TRACE(static_cast<int>(t.kind));
        if (!t.hasFace) {
            EXPECT_EQ(t.role, AccRole::None);
        }
        // What takes the focus is heard: never a decoration by its kind alone.
        if (t.takesFocus) {
            EXPECT_NE(t.hidden, AccHidden::Always);
        }
    }
}

} // namespace
} // namespace oravix
