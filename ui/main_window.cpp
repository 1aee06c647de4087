// MainWindow: frame, title bar, menu bar with its drop-down panels, command
// column, start-up picture and the three task pages.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "ui/main_window.h"

#include "engine/power_rows.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr Color kPanelOutline = kOutline;
constexpr Color kDateColor = rgb(0x800000);
constexpr Color kUnitPurple = rgb(0x9000FF);
constexpr Color kUnitMaroon = rgb(0x800000);
constexpr const char* kTitleText = "    Oravix  版本：V0401 作者：Oravix";
// First text of the three current-time displays, one on each task page; kWelcome does the same for
// the second display on pages 0 and 1.
constexpr const char* kWaitingClock = "      获取当前时间数据,请稍后...";
constexpr const char* kWelcome = "    欢迎访问 oravix.example.org";

// The pages' rows of power choices: the four radio buttons' places (the further actions'
// hidden ones lie under their button, right of the four), and the button's.
constexpr int kRadioLefts[] = {16, 70, 123, 176};
constexpr Rect kFurtherButton = {220, 0, 14, 16};  // top: the row's
// The panel of further actions, parked below the visible part until a button opens it.
constexpr Rect kFurtherPanelParked = {222, 322, 104, 82};
// Each page's row in the window: its group's place on the page, then the row's top in it.
struct ChoiceRow {
    PowerPage page;
    int groupLeft, groupTop, top;
};
constexpr ChoiceRow kChoiceRows[] = {
    {PowerPage::Clock, 4, 6, 37},
    {PowerPage::Countdown, 4, 6, 45},
    {PowerPage::Watch, 4, 6, 80},
};
constexpr int kPageLeft = 3, kPageTop = 50;  // the task pages' tab control

// The controls above the drop-down panels in the stacking order.
void topLayer(ControlList& c, MainWindow& win) {
    // Has the same rectangle as 定时更改按钮 in commandColumn and starts hidden, so one of the pair
    // shows at first. Whatever shows one has to hide the other.
    auto& countdownChange = c.add(ControlKind::PictureButton, "计时更改按钮", "", {248, 88, 45, 20}, "更改");
    countdownChange.pictures = pictureSet("btn_change");
    countdownChange.visible = false;
    countdownChange.onClick = [&win] { win.engine().changeCountdown(); };

    auto& splash = c.add(ControlKind::Picture, "图片框2", "", {339, 262, 250, 160});
    splash.picture = "startup.gif";
    splash.border = Border::Single;
    splash.visible = false;
    splash.onLeftDown = [&win] { win.hideSplash(); };
}

// The drop-down panels' parts: a panel read as the menu of its menu-bar entry, its
// entries, and the hairlines between them.
struct PanelParts {
    ControlList& c;
    struct Entry { std::string_view name; int top; std::string caption; std::string_view icon; };

    void panel(const char* name, Rect r, const char* heard) {
        auto& p = c.add(ControlKind::Shape, name, "", r);
        p.outline = kPanelOutline;
        p.background = kFace;
        p.accRole = AccRole::MenuPopup;
        p.accName = heard;
    }
    ControlDesc& entry(const char* panelName, const Entry& e) {
        auto& b = c.add(ControlKind::SuperButton, e.name, panelName, {2, e.top, 96, 24}, e.caption);
        b.icon = std::string(e.icon);
        b.stateColors = {kFace, rgb(0xC0C0C0), kFace};
        b.accRole = AccRole::MenuItem;
        return b;
    }
    void separator(const char* name, const char* panelName, int top) {
        auto& s = c.add(ControlKind::Label, name, panelName, {3, top, 95, 1});
        s.border = Border::ThinSunken;
        s.background = kPanelOutline;  // a hairline has no room for its edge: its own grey shows
    }
};

void settingsPanel(PanelParts& m, MainWindow& win) {
    m.panel("外形框2", {5, 313, 100, 91}, "系统设置");
    m.entry("外形框2", {"超级按钮5", 3, "&U.基本设置", "icon_basic.gif"}).onClick = [&win] {
        openModeSelectDialog(win.host());
        win.hideDropDownPanel(mainw::外形框2);
    };
    m.entry("外形框2", {"超级按钮6", 29, "&E.隐藏程序", "icon_hideprog.gif"}).onClick = [&win] {
        win.hideDropDownPanel(mainw::外形框2);
        win.hideMainWindow();
    };
    m.separator("标签5", "外形框2", 59);
    m.entry("外形框2", {"超级按钮7", 65, "&X.退出程序", "icon_exit.gif"}).onClick = [&win] { win.exitThroughHelperWindow(); };
}

// Two columns: the first four power entries 26 apart, the hairline and 隐藏窗口 below
// them, the further actions beside; the panel ends level with the others.
void commandPanel(PanelParts& m, MainWindow& win) {
    constexpr int kColumn = static_cast<int>(kPageRadios);
    constexpr int kHairline = 3 + 26 * kColumn + 4;
    constexpr int kPanelHeight = kHairline + 32;
    constexpr int kSecondLeft = 100, kSecondWidth = 110;
    m.panel("外形框1", {111, 404 - kPanelHeight, kSecondLeft + kSecondWidth + 2, kPanelHeight}, "执行命令");
    for (std::size_t place = 0; place < std::size(kPowerMenu); ++place) {
        const PowerRow& row = *kPowerMenu[place];
        const int at = static_cast<int>(place);
        const std::string caption = std::string("&") + row.accessKey + "." + std::string(row.panelText);
        auto& e = m.entry("外形框1", {row.panelEntry, 3 + 26 * (at % kColumn), caption, row.panelIcon});
        if (at >= kColumn) {
            e.rect.left = kSecondLeft;
            e.rect.width = kSecondWidth;
        }
        e.onClick = [&win, code = row.code] { win.powerActionNow(code); };
    }
    m.separator("标签6", "外形框1", kHairline);
    m.entry("外形框1", {"超级按钮11", kHairline + 6, "&M.隐藏窗口", "icon_hidewin.gif"}).onLeftDown = [&win] {
        win.hideMainWindow();
        win.hideDropDownPanel(mainw::外形框1);
    };
}

// The pages' further actions, opened beside the page's button for them.
void furtherPanel(PanelParts& m, MainWindow& win) {
    m.panel("外形框11", kFurtherPanelParked, "其他操作");
    for (std::size_t i = kPageRadios; i < std::size(kPowerRows); ++i) {
        const PowerRow& row = kPowerRows[i];
        const std::string caption = std::string("&") + row.accessKey + "." + std::string(row.caption);
        auto& e = m.entry("外形框11", {row.furtherEntry, 3 + 26 * static_cast<int>(i - kPageRadios), caption,
                                       row.panelIcon});
        e.rect.width = kFurtherPanelParked.width - 4;
        e.onClick = [&win, code = row.code] { win.chooseFurtherPower(code); };
    }
}

void helpPanel(PanelParts& m, MainWindow& win) {
    m.panel("外形框3", {216, 313, 100, 91}, "帮助");
    m.entry("外形框3", {"超级按钮15", 3, "&H.即时帮助", "icon_help.gif"}).onClick = [&win] {
        win.hideDropDownPanel(mainw::外形框3);
        openHelpWindow(win.host());
    };
    m.entry("外形框3", {"超级按钮14", 29, "&A.关于作者", "icon_about.gif"}).onClick = [&win] {
        win.hideDropDownPanel(mainw::外形框3);
        openAboutAuthorWindow(win.host());
    };
    m.separator("标签7", "外形框3", 59);
    m.entry("外形框3", {"超级按钮13", 65, "&K.软件说明", "icon_notes.gif"}).onClick = [&win] {
        win.hideDropDownPanel(mainw::外形框3);
        openSoftwareNotesWindow(win.host());
    };
}

void menuPanels(ControlList& c, MainWindow& win) {
    PanelParts m{c};
    settingsPanel(m, win);
    commandPanel(m, win);
    furtherPanel(m, win);
    helpPanel(m, win);
}

void commandColumn(ControlList& c, MainWindow& win) {
    auto button = [&](const char* name, int top, const char* caption, const char* set) -> ControlDesc& {
        auto& b = c.add(ControlKind::PictureButton, name, "", {248, top, 45, 20}, caption);
        b.pictures = pictureSet(set);
        return b;
    };
    auto& countdownStart = button("计时图形按钮", 62, "开始", "btn_start");
    countdownStart.visible = false;
    countdownStart.focusHeir = "超级按钮4";  // 暂停 takes over from 开始
    countdownStart.onClick = [&win] { win.engine().armCountdown(); };
    button("定时图形按钮", 62, "开始", "btn_start").onClick = [&win] { win.engine().armClockSchedule(); };
    button("图形按钮6", 165, "退出", "btn_exit").onClick = [&win] { win.host().exitProgram(); };
    button("图形按钮5", 139, "帮助", "btn_help").onClick = [&win] { openHelpWindow(win.host()); };
    button("图形按钮4", 114, "隐藏", "btn_hide").onClick = [&win] { win.hideMainWindow(); };
    button("定时更改按钮", 88, "更改", "btn_change").onClick = [&win] { win.engine().changeClockSchedule(); };
    auto& watchStart = button("完成图形按钮", 62, "开始", "btn_start");
    watchStart.visible = false;
    watchStart.onClick = [&win] { win.startWatch(); };
    auto& watchChange = button("完成更改按钮", 88, "更改", "btn_change");
    watchChange.visible = false;
    watchChange.onClick = [&win] { win.engine().changeWatch(); };
}

// Shared looks of the task pages.
ControlDesc& unitLabel(ControlList& c, const char* name, const char* parent, int left, int top, const char* text, Color color) {
    auto& l = c.add(ControlKind::Label, name, parent, {left, top, 15, 15}, text);
    l.textColor = color;
    l.background = kFace;
    return l;
}

ControlDesc& dateLabel(ControlList& c, const char* name, const char* parent) {
    auto& l = c.add(ControlKind::Label, name, parent, {5, 14, 92, 15}, "获取当前日期");
    l.textColor = kDateColor;
    l.background = kFace;
    return l;
}

ControlDesc& timeDisplay(ControlList& c, const char* name, const char* parent, int top, const char* text) {
    auto& l = c.add(ControlKind::Label, name, parent, {5, top, 226, 20}, text);
    l.border = Border::ThinSunken;
    l.textColor = rgb(0x000000);
    l.background = kFace;
    return l;
}

// Two digits are the only limit set here, so an empty field or a value up to 99 can still reach
// the reader, which has to deal with the range itself.
ControlDesc& timeField(ControlList& c, const char* name, const char* parent, int left, int top) {
    auto& e = c.add(ControlKind::Edit, name, parent, {left, top, 18, 15});
    e.border = Border::ThinSunken;
    e.maxLength = 2;
    e.numbersOnly = true;
    e.centered = true;
    return e;
}

ControlDesc& pathField(ControlList& c, const char* name, const char* parent, Rect r) {
    auto& e = c.add(ControlKind::Edit, name, parent, r);
    e.border = Border::ThinSunken;
    return e;
}

void radioRow(ControlList& c, MainWindow& win, std::string_view parent, PowerPage page) {
    const ChoiceRow& place = *std::find_if(std::begin(kChoiceRows), std::end(kChoiceRows),
                                           [page](const ChoiceRow& r) { return r.page == page; });
    static_assert(std::size(kRadioLefts) == kPageRadios);
    // Listed before the four: a further action's radio lies under the button, out of sight.
    auto& more = c.add(ControlKind::SuperButton, furtherPowerButtonName(page), parent,
                       {kFurtherButton.left, place.top, kFurtherButton.width, kFurtherButton.height}, "▼");
    more.accName = "其他操作";
    more.accPopup = std::string(mainw::外形框11);
    more.stateColors = {kFace, rgb(0xC0C0C0), kFace};
    more.onClick = [&win, page] { win.openFurtherPowerPanel(page); };
    for (std::size_t i = 0; i < std::size(kPowerRows); ++i) {
        const PowerRow& row = kPowerRows[i];
        const bool radio = i < kPageRadios;
        const Rect r = radio ? Rect{kRadioLefts[i], place.top, 44, 16} : Rect{kFurtherButton.left, place.top, 14, 16};
        auto& choice = c.add(ControlKind::Radio, powerChoiceName(page, row.code), parent, r, std::string(row.caption));
        choice.background = kFace;
        choice.checked = i == 0;  // what the mode dialog shows first, too
        choice.visible = radio;
        if (radio) choice.onClick = [&win, page] { showFurtherPowerMark(win.host().runtime(), page); };
    }
}

// Only this shape carries the page number. The other controls of a page set none and belong to it
// through their chain of parents, so a control given the wrong parent ends up off its page.
ControlDesc& pageBackground(ControlList& c, const char* name, const char* parent, int page) {
    auto& s = c.add(ControlKind::Shape, name, parent, {0, 0, 245, 142});
    s.page = page;
    s.outline = kFace;
    s.background = kFace;
    return s;
}

ControlDesc& groupBox(ControlList& c, const char* name, const char* parent, Rect r, const char* caption) {
    auto& g = c.add(ControlKind::GroupBox, name, parent, r, caption);
    g.background = kFace;
    return g;
}

void clockTimeRow(ControlList& c, MainWindow& win, const char* parent, const char* const (&names)[7], Color unit,
                  std::string_view page) {
    dateLabel(c, names[0], parent);
    unitLabel(c, names[1], parent, 98, 14, "-", unit);
    // Every change of a field's text, however it came, reaches its target.
    using Read = void (Engine::*)(std::string_view);
    const auto field = [&](int i, int left, Read read, const char* what) {
        auto& box = timeField(c, names[i], parent, left, 14);
        box.onChanged = [&win, f = std::string(names[i]), read] {
            (win.engine().*read)(win.host().runtime().text(kMainWindow, f));
        };
        box.accName = std::string(page) + " " + what;
    };
    field(2, 113, &Engine::readTargetHour, "时");
    unitLabel(c, names[3], parent, 135, 14, "时", unit);
    field(4, 152, &Engine::readTargetMinute, "分");
    unitLabel(c, names[5], parent, 174, 14, "分", unit);
    field(6, 192, &Engine::readTargetSecond, "秒");
}

// Page 3: a power action when a program ends or rests, or the download is done.
void watchPage(ControlList& c, MainWindow& win) {
    using namespace mainw;
    constexpr const char* kGroup = "分组框6";
    pageBackground(c, "外形框9", "选择夹1", 3);
    groupBox(c, kGroup, "外形框9", {4, 6, 237, 131}, "等待任务完成");
    // A group of its own, apart from the power choices below.
    auto& kinds = c.add(ControlKind::Shape, "外形框10", kGroup, {2, 12, 232, 20});
    kinds.outline = kFace;
    kinds.background = kFace;
    // The fourth kind under 下载完成, in a holder of its own: the row above has no room. The
    // two holders are one choice, kept so by chooseWatchKind.
    auto& second = c.add(ControlKind::Shape, "外形框12", kGroup, {154, 34, 78, 20});
    second.outline = kFace;
    second.background = kFace;
    const auto kind = [&](std::string_view name, const char* holder, int left, const char* text, bool checked) {
        auto& r = c.add(ControlKind::Radio, name, holder, {left - 2, 2, 70, 16}, text);
        r.background = kFace;
        r.checked = checked;
        r.onClick = [&win, name] { win.chooseWatchKind(name); };
    };
    kind(程序结束单选框, "外形框10", 6, "程序结束", true);
    kind(程序空闲单选框, "外形框10", 82, "程序空闲", false);
    kind(下载完成单选框, "外形框10", 158, "下载完成", false);
    kind(文件不变单选框, "外形框12", 6, "文件不变", false);
    // The programs with a window, read again each time the list opens; a name or a PID may be typed.
    auto& list = c.add(ControlKind::DropDown, 程序列表框, kGroup, {6, 34, 148, 20});
    list.accName = "等待的程序";
    list.onDropDown = [&win] { win.fillProgramList(); };
    // In the list's place while 文件不变 is chosen: the folder or file, typed or browsed.
    auto& path = pathField(c, 文件路径编辑框.data(), kGroup, {6, 37, 106, 15});
    path.visible = false;
    path.enabled = false;
    path.accName = "等待的文件夹或文件";
    auto& browse = c.add(ControlKind::SuperButton, 文件浏览按钮, kGroup, {114, 35, 38, 19}, "浏览");
    browse.visible = false;
    browse.enabled = false;
    browse.stateColors = {kFace, rgb(0xC0C0C0), kFace};
    browse.accName = "浏览 文件夹或文件";
    browse.onClick = [&win] { win.browseWatchedPath(); };
    auto& pick = c.add(ControlKind::FileDialog, 文件通用对话框, kGroup, {});
    pick.folders = true;
    const auto label = [&](const char* name, int left, int width, const char* text, bool shown = true) {
        auto& l = unitLabel(c, name, kGroup, left, 59, text, kUnitMaroon);
        l.rect.width = width;
        l.visible = shown;
    };
    const auto number = [&](std::string_view name, int left, int width, int digits, const char* value,
                            const char* heard, bool shown = true, bool on = true) {
        auto& e = c.add(ControlKind::Edit, name, kGroup, {left, 59, width, 15}, value);
        e.visible = shown;
        e.enabled = on;
        e.accName = heard;
        e.border = Border::ThinSunken;
        e.maxLength = digits;
        e.numbersOnly = true;
        e.centered = true;
    };
    label("标签21", 6, 26, "空闲");
    // 程序结束 is chosen at first: its kind has no limits.
    number(空闲分钟编辑框, 32, 24, 4, "5", "空闲 分钟", true, false);
    label("标签22", 58, 14, "分");
    label("标签23", 74, 22, "CPU");
    number(占用编辑框, 97, 20, 3, "5", "CPU 占用 %", true, false);
    label("标签24", 118, 8, "%");
    // One place for the two: 读写 with a program's kinds, 网速 with 下载完成.
    label("标签27", 128, 26, "读写");
    number(读写编辑框, 154, 34, 7, "100", "读写 KB/s", true, false);
    label("标签28", 190, 30, "KB/s");
    label("标签25", 128, 26, "网速", false);
    number(网速编辑框, 154, 34, 7, "50", "网速 KB/s", false, false);
    label("标签26", 190, 30, "KB/s", false);
    radioRow(c, win, kGroup, PowerPage::Watch);
    timeDisplay(c, "等待状态标签", kGroup, 102, " 请选择要等待的任务");
}

void taskPages(ControlList& c, MainWindow& win) {
    auto& tab = c.add(ControlKind::Tab, "选择夹1", "", {3, 50, 245, 162});
    tab.pages = {"定时关机", "计时关机", "其他功能", "完成后关机"};

    // Page 0: power action at a clock time.
    pageBackground(c, "外形框6", "选择夹1", 0);
    groupBox(c, "分组框2", "外形框6", {4, 6, 237, 60}, "设置时间");
    clockTimeRow(c, win, "分组框2", {"时间标签", "标签9", "时编辑框", "标签12", "分编辑框", "标签10", "秒编辑框"}, kUnitPurple,
                 "定时关机");
    unitLabel(c, "标签11", "分组框2", 215, 14, "秒", kUnitPurple);
    radioRow(c, win, "分组框2", PowerPage::Clock);
    groupBox(c, "分组框1", "外形框6", {4, 71, 237, 66}, "时间显示");
    timeDisplay(c, "现在时间标签", "分组框1", 14, kWaitingClock);
    timeDisplay(c, "剩余时间标签", "分组框1", 37, kWelcome);

    // Page 1: power action after a countdown. 外形框8 lies over 外形框4.
    auto& back1 = pageBackground(c, "外形框4", "选择夹1", 1);
    back1.onMouseMove = [&win] { win.hideDropDownPanels(); };
    back1.onLeftDown = [&win] { win.host().exitProgram(); };
    auto& cover = c.add(ControlKind::Shape, "外形框8", "外形框4", {0, 0, 245, 142});
    cover.outline = kFace;
    cover.background = kFace;
    groupBox(c, "分组框5", "外形框8", {4, 6, 237, 131}, "输入倒计时的时间");
    auto& caption = c.add(ControlKind::Label, "标签8", "分组框5", {30, 21, 35, 15}, "倒计时");
    caption.textColor = kUnitMaroon;
    caption.background = kFace;
    timeField(c, "编辑框1", "分组框5", 70, 21).accName = "倒计时 时";
    unitLabel(c, "标签18", "分组框5", 92, 21, "时", kUnitMaroon);
    timeField(c, "编辑框2", "分组框5", 108, 21).accName = "倒计时 分";
    unitLabel(c, "标签19", "分组框5", 129, 21, "分", kUnitMaroon);
    timeField(c, "编辑框3", "分组框5", 145, 21).accName = "倒计时 秒";
    unitLabel(c, "标签20", "分组框5", 168, 21, "秒", kUnitMaroon);
    auto& pause = c.add(ControlKind::SuperButton, "超级按钮4", "分组框5", {185, 18, 45, 20}, "暂停");
    pause.font = Font{"宋体", 12, true};
    pause.onClick = [&win] { win.engine().toggleCountdownPause(); };
    radioRow(c, win, "分组框5", PowerPage::Countdown);
    auto& rule = c.add(ControlKind::Label, "标签17", "分组框5", {5, 68, 226, 1});
    rule.background = rgb(0x808080);
    rule.border = Border::Sunken;
    timeDisplay(c, "现在时间标签2", "分组框5", 79, kWaitingClock);
    timeDisplay(c, "现在时间标签3", "分组框5", 102, kWelcome);

    // Page 2: program, music and reminder at a clock time.
    pageBackground(c, "外形框5", "选择夹1", 2).onLeftDown = [&win] { win.pressPageMargin(); };
    groupBox(c, "分组框3", "外形框5", {4, 6, 237, 131}, "请选择定时任务");
    clockTimeRow(c, win, "分组框3", {"时间标签1", "标签13", "时编辑框1", "标签14", "分编辑框1", "标签15", "秒编辑框1"}, kUnitPurple,
                 "定时任务");
    unitLabel(c, "标签16", "分组框3", 215, 14, "秒", kUnitPurple);
    timeDisplay(c, "现在时间标签1", "分组框3", 32, kWaitingClock);
    auto check = [&](const char* name, int top, const char* text) {
        c.add(ControlKind::Check, name, "分组框3", {6, top, 68, 24}, text).background = kFace;
    };
    check("运行程序选择框", 56, "运行程序");
    pathField(c, "运行程序编辑框", "分组框3", {77, 60, 98, 15}).accName = "运行程序路径";
    auto& browseA = c.add(ControlKind::PictureButton, "图形按钮2", "分组框3", {180, 57, 50, 20}, "浏览(&A)");
    browseA.pictures = pictureSet("btn_browse_a");
    browseA.onClick = [&win] { win.browseProgramFile(); };
    browseA.accName = "浏览 运行程序";  // two buttons of one caption: said apart by what they choose
    check("播放音乐选择框", 81, "播放音乐");
    pathField(c, "播放音乐编辑框", "分组框3", {77, 85, 98, 15}).accName = "播放音乐路径";
    auto& browseB = c.add(ControlKind::PictureButton, "图形按钮7", "分组框3", {180, 82, 50, 20}, "浏览(&B)");
    browseB.pictures = pictureSet("btn_browse_b");
    browseB.onClick = [&win] { win.browseMusicFile(); };
    browseB.accName = "浏览 音乐文件";
    check("弹出窗口选择框", 103, "弹出窗口");
    auto& note = pathField(c, "窗口内容编辑框", "分组框3", {76, 108, 153, 15});
    note.multiLine = true;
    note.accName = "提醒内容";
    auto& programDialog = c.add(ControlKind::FileDialog, "程序通用对话框", "分组框3", {});
    programDialog.filterName = "可执行文件（*.exe）";
    programDialog.filterPattern = "*.exe";
    programDialog.defaultExt = "exe";
    auto& musicDialog = c.add(ControlKind::FileDialog, "音乐通用对话框", "分组框3", {});
    musicDialog.filterName = "音乐文件（*.mid;*.wav;*.mp3）";
    musicDialog.filterPattern = "*.mid;*.wav;*.mp3";

    watchPage(c, win);
}

void menuBarAndTitle(ControlList& c, MainWindow& win) {
    auto separatorLine = [&](const char* name, int top) { c.add(ControlKind::Label, name, "", {1, top, 296, 1}); };
    separatorLine("标签4", 22);
    separatorLine("标签3", 48);

    struct MenuButton { const char* name; Rect r; const char* caption; const char* panel; };
    static constexpr MenuButton kButtons[] = {
        {"超级按钮3", {153, 25, 50, 20}, "&H.帮助", "外形框3"},
        {"超级按钮2", {79, 25, 70, 20}, "&U.执行命令", "外形框1"},
        {"超级按钮1", {5, 25, 70, 20}, "&S.系统设置", "外形框2"},
    };
    for (const auto& m : kButtons) {
        auto& b = c.add(ControlKind::SuperButton, m.name, "", m.r, m.caption);
        b.onClick = [&win, m] { win.openDropDownPanel(m.panel, m.name); };
        b.onMouseMove = [&win, m] { win.hideOtherDropDownPanels(m.panel); };
        b.accPopup = m.panel;
    }

    auto& close = c.add(ControlKind::PictureButton, "图形按钮1", "", {276, 1, 20, 20});
    close.pictures = pictureSet("btn_close");
    close.onClick = [&win] { win.host().exitProgram(); };
    close.accName = "关闭";

    auto& icon = c.add(ControlKind::Picture, "图片框1", "", {1, 1, 20, 20});
    icon.picture = "program.ico";
    icon.background = kTitleLeft;

    auto& title = c.add(ControlKind::Label, "标签2", "", {1, 1, 297, 20}, kTitleText);
    title.gradient = std::array<Color, 3>{kTitleLeft, kTitleMiddle, kTitleRight};
    title.textColor = rgb(0xFFFFFF);
    title.onLeftDown = [&win] { win.enableWindowDrag(); };
    title.accHidden = true;

    auto& background = c.add(ControlKind::Label, "标签1", "", {2, 2, 296, 190});
    background.background = kFace;
    background.onMouseMove = [&win] { win.hideDropDownPanels(); };

    auto& frame = c.add(ControlKind::PushButton, "按钮1", "", {-13, 0, 313, 194});
    frame.enabled = false;
}

void clocks(ControlList& c, MainWindow& win) {
    c.add(ControlKind::Progress, "进度条1", "", {168, 280, 240, 16}).maximum = 100;
    auto timer = [&](const char* name, int period, Handler h) -> ControlDesc& {
        auto& t = c.add(ControlKind::Timer, name, "", {});
        t.period = period;
        t.onTick = std::move(h);
        return t;
    };
    // The clocks tick as the displayed second turns, so labels and the schedule see every second on time.
    timer("时钟1", 1000, [&win] { win.engine().refreshDateLabels(); }).onTheSecond = true;
    timer("现在时间时钟", 1000, [&win] { win.engine().refreshClockLabels(); }).onTheSecond = true;
    timer("剩余时间时钟", 1000, [&win] { win.engine().tickClockSchedule(); }).onTheSecond = true;
    // The countdown too: no second wake-up each second.
    timer("时钟2", 0, [&win] { win.engine().tickCountdown(); }).onTheSecond = true;
    timer("时钟3", 500, [&win] { win.advanceSplashCounter(); });
}

} // namespace

// Below its button with its right edge at the button's, or above it where the window ends
// first; where neither has room (below the menu bar), left of the button, as low as it goes.
void MainWindow::openFurtherPowerPanel(PowerPage page) {
    const bool open = rt_.visible(kMainWindow, mainw::外形框11) &&
                      rt_.geometry(kMainWindow, mainw::外形框11, Geometry::Top) < 194 && furtherPage_ == page;
    hideDropDownPanels();
    if (open) return;
    const ChoiceRow& place = *std::find_if(std::begin(kChoiceRows), std::end(kChoiceRows),
                                           [page](const ChoiceRow& r) { return r.page == page; });
    constexpr int kBottom = 192, kMenuBarBottom = 48;
    const int buttonLeft = kPageLeft + place.groupLeft + kFurtherButton.left;
    int left = buttonLeft + kFurtherButton.width - kFurtherPanelParked.width;
    const int buttonTop = kPageTop + place.groupTop + place.top;
    int top = buttonTop + kFurtherButton.height;
    if (top + kFurtherPanelParked.height > kBottom) top = buttonTop - kFurtherPanelParked.height;
    if (top < kMenuBarBottom) {
        left = buttonLeft - kFurtherPanelParked.width;
        top = kBottom - kFurtherPanelParked.height;
    }
    furtherPage_ = page;
    rt_.setGeometry(kMainWindow, mainw::外形框11, Geometry::Left, left);
    rt_.setGeometry(kMainWindow, mainw::外形框11, Geometry::Top, top);
    rt_.setVisible(kMainWindow, mainw::外形框11, true);
}

// Asks the Host for its runtime at once, so the Host must be able to supply it before MainWindow
// is built, and it must outlive this object.
MainWindow::MainWindow(Host& host) : host_(host), rt_(host.runtime()) {}

WindowDesc MainWindow::describe() {
    MainWindow& win = *this;
    WindowDesc w;
    w.name = std::string(kMainWindow);
    w.title = windowTitle(kTitleText);
    w.rect = {50, 50, 414, 434};
    w.background = kFace;
    w.icon = "program.ico";
    w.onResumed = [&win] { win.engine().resumedFromSleep(); };

    // Topmost first; a container always comes before its children.
    ControlList c;
    topLayer(c, win);
    menuPanels(c, win);
    commandColumn(c, win);
    taskPages(c, win);
    menuBarAndTitle(c, win);
    clocks(c, win);
    w.controls = c.take();
    // The page's fields left to right, its choices, the command column top to
    // bottom, then the menu bar with its panel's entries and the close button.
    const auto choices = [&w](PowerPage page) {
        for (const PowerRow& row : kPowerRows) w.tabOrder.push_back(powerChoiceName(page, row.code));
        w.tabOrder.push_back(furtherPowerButtonName(page));
    };
    w.tabOrder = {"时编辑框", "分编辑框", "秒编辑框"};
    choices(PowerPage::Clock);
    w.tabOrder.insert(w.tabOrder.end(), {"编辑框1", "编辑框2", "编辑框3", "超级按钮4"});
    choices(PowerPage::Countdown);
    w.tabOrder.insert(w.tabOrder.end(), {
        "时编辑框1", "分编辑框1", "秒编辑框1", "运行程序选择框", "运行程序编辑框", "图形按钮2",
        "播放音乐选择框", "播放音乐编辑框", "图形按钮7", "弹出窗口选择框", "窗口内容编辑框",
        "程序结束单选框", "程序空闲单选框", "下载完成单选框", "程序列表框", "文件路径编辑框", "文件浏览按钮", "文件不变单选框",
        "空闲分钟编辑框", "占用编辑框", "读写编辑框", "网速编辑框",
    });
    choices(PowerPage::Watch);
    // The further actions' panel, in reach only while open: next after any page's button.
    for (std::size_t i = kPageRadios; i < std::size(kPowerRows); ++i) w.tabOrder.emplace_back(kPowerRows[i].furtherEntry);
    w.tabOrder.insert(w.tabOrder.end(), {
        "定时图形按钮", "计时图形按钮", "完成图形按钮", "定时更改按钮", "计时更改按钮", "完成更改按钮", "图形按钮4", "图形按钮5", "图形按钮6",
        "超级按钮1", "超级按钮5", "超级按钮6", "超级按钮7",
        "超级按钮2",
    });
    // The command panel's first column (its four and 隐藏窗口), then the second.
    for (std::size_t place = 0; place < kPageRadios; ++place) w.tabOrder.emplace_back(kPowerMenu[place]->panelEntry);
    w.tabOrder.emplace_back("超级按钮11");
    for (std::size_t place = kPageRadios; place < std::size(kPowerMenu); ++place)
        w.tabOrder.emplace_back(kPowerMenu[place]->panelEntry);
    w.tabOrder.insert(w.tabOrder.end(), {
        "超级按钮3", "超级按钮15", "超级按钮14", "超级按钮13",
        "图形按钮1",
    });
    return w;
}

} // namespace oravix
