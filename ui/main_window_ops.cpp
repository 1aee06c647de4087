// Handlers of MainWindow's frame, menu bar and pages.
#include "ui/main_window.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/power_rows.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

namespace {
constexpr std::string_view kPanels[] = {mainw::外形框1, mainw::外形框2, mainw::外形框3, mainw::外形框11};
} // namespace

// The order of showing and placing differs by origin: IconClick moves a window that is already
// visible, while IconDoubleClick and Menu place it first, so it appears at its new spot.
void MainWindow::showMainWindow(ShowFrom from) {
    // An empty control name addresses the window itself. One number serves both edges, so
    // place(50) puts the corner at left 50, top 50.
    const auto place = [this](int at) {
        rt_.setGeometry(kMainWindow, "", Geometry::Left, at);
        rt_.setGeometry(kMainWindow, "", Geometry::Top, at);
    };
    const auto show = [this] { rt_.setVisible(kMainWindow, "", true); };
    switch (from) {
    case ShowFrom::IconClick: show(); place(50); break;
    case ShowFrom::IconDoubleClick: place(50); show(); break;
    case ShowFrom::Menu: place(100); show(); break;
    case ShowFrom::Balloon: show(); break;  // where it was
    }
}

void MainWindow::hideMainWindow() { rt_.setVisible(kMainWindow, "", false); }

void MainWindow::hideDropDownPanel(std::string_view panel) { rt_.setVisible(kMainWindow, panel, false); }

void MainWindow::hideDropDownPanels() {
    for (auto panel : kPanels) hideDropDownPanel(panel);
}

// Places the panel under its menu button and shows it last, so that it is not seen at its former
// position.
void MainWindow::openDropDownPanel(std::string_view panel, std::string_view button) {
    // One panel at a time, also when its access key opens it: the pointer did not pass over the others.
    hideOtherDropDownPanels(panel);
    rt_.setGeometry(kMainWindow, panel, Geometry::Top, 44);
    // The left edge is read from the button on each opening, so the panel follows the button if
    // the layout changes; the top is fixed at 44.
    rt_.setGeometry(kMainWindow, panel, Geometry::Left, rt_.geometry(kMainWindow, button, Geometry::Left));
    rt_.setVisible(kMainWindow, panel, true);
}

// Names are compared by content, not by address. A name that is not in kPanels matches nothing,
// and all three panels are then hidden.
void MainWindow::hideOtherDropDownPanels(std::string_view ownPanel) {
    for (auto panel : kPanels)
        if (panel != ownPanel) hideDropDownPanel(panel);
}

void MainWindow::exitThroughHelperWindow() {
    hideDropDownPanel(mainw::外形框2);
    if (!mayDropArmed(host_, kExitQuestion) || !rt_.windowExists(kMainWindow)) return;
    openExitHelperWindow(host_);
}

// The panel holding the power entries is hidden before the request, so it does not stay open
// behind the question.
void MainWindow::powerActionNow(PowerCode code) {
    hideDropDownPanel(mainw::外形框1);
    requestPowerActionNow(host_, code);
}

void MainWindow::enableWindowDrag() { rt_.enableDrag(kMainWindow); }

void MainWindow::pressPageMargin() {
    // The margin is a few pixels wide: a slip of the pointer must not drop an armed
    // schedule or a running countdown without a word.
    Engine& e = engine();
    if (e.state().scheduleArmed != 0 || e.countdownArmed() || e.watchArmed()) return;
    host_.exitProgram();
}

void MainWindow::hideSplash() { rt_.setVisible(kMainWindow, "图片框2", false); }

// Uses the progress bar's own position as the counter, so no member keeps the count. Starting from
// 0, five calls bring it to 10, which is not yet past the limit; the sixth brings it to 12 and
// hides the picture.
void MainWindow::advanceSplashCounter() {
    rt_.setPosition(kMainWindow, "进度条1", rt_.position(kMainWindow, "进度条1") + 2);
    if (rt_.position(kMainWindow, "进度条1") > 10) {
        hideSplash();
        // The picture is gone and nothing shows it again: the counter has no more to do.
        rt_.setPeriod(kMainWindow, "时钟3", 0);
    }
}

void MainWindow::browseProgramFile() { browseInto(mainw::运行程序编辑框, "程序通用对话框"); }

void MainWindow::browseMusicFile() { browseInto(mainw::播放音乐编辑框, "音乐通用对话框"); }

void MainWindow::browseWatchedPath() { browseInto(mainw::文件路径编辑框, mainw::文件通用对话框); }

// The dialog control carries the path both ways: the field's text is put into it, and the result
// is compared with that text. The field is written only when the two differ.
void MainWindow::browseInto(std::string_view field, std::string_view dialog) {
    // The dialog opens at the typed path (its folder and name); a cancel leaves the field as typed.
    const std::string typed = rt_.text(kMainWindow, field);
    rt_.setText(kMainWindow, dialog, typed);
    const std::string chosen = rt_.runFileDialog(kMainWindow, dialog);
    if (chosen != typed) rt_.setText(kMainWindow, field, chosen);
}

} // namespace oravix

// ---- the engine's view of the task pages ----------------------------------

namespace oravix {
namespace {

constexpr std::string_view kClockFields[] = {mainw::时编辑框, mainw::分编辑框, mainw::秒编辑框,
                                             mainw::时编辑框1, mainw::分编辑框1, mainw::秒编辑框1};
constexpr std::string_view kCountdownFields[] = {mainw::编辑框1, mainw::编辑框2, mainw::编辑框3};

} // namespace

std::string powerChoiceName(PowerPage page, PowerCode code) {
    // The first page's names are the rows' own; the others add their number.
    std::string_view suffix;
    switch (page) {
    case PowerPage::Clock: suffix = ""; break;
    case PowerPage::Countdown: suffix = "1"; break;
    case PowerPage::Watch: suffix = "2"; break;
    }
    return std::string(powerRow(code).choice).append(suffix);
}

void showPowerChoice(Runtime& rt, PowerPage page, std::optional<PowerCode> code) {
    for (const PowerRow& row : kPowerRows) rt.setChecked(kMainWindow, powerChoiceName(page, row.code), row.code == code);
    showFurtherPowerMark(rt, page);
}

std::string furtherPowerButtonName(PowerPage page) {
    return "其他操作按钮" + powerChoiceName(page, PowerCode::Shutdown).substr(powerRow(PowerCode::Shutdown).choice.size());
}

void showFurtherPowerMark(Runtime& rt, PowerPage page) {
    bool further = false;
    for (std::size_t i = kPageRadios; i < std::size(kPowerRows); ++i)
        further = further || rt.checked(kMainWindow, powerChoiceName(page, kPowerRows[i].code)) != 0;
    rt.setText(kMainWindow, furtherPowerButtonName(page), further ? "●" : "▼");
}

// The panel's entry: the page's choice, as a click on one of its four would make it.
void MainWindow::chooseFurtherPower(PowerCode code) {
    hideDropDownPanel(mainw::外形框11);
    const PowerPage page = furtherPage_;
    if (page == PowerPage::Watch && !rt_.enabled(kMainWindow, powerChoiceName(page, code))) return;  // armed: locked
    showPowerChoice(rt_, page, code);
}

// Tests existence, not visibility: hideMainWindow does not destroy the window.
bool MainWindow::panelOpen() { return rt_.windowExists(kMainWindow); }

void MainWindow::lockClockFields(bool locked) {
    for (auto field : kClockFields) rt_.setEnabled(kMainWindow, field, !locked);
}

// Writes the target to both sets of clock fields, so they show the same time.
void MainWindow::showClockTarget(const ClockTarget& target) {
    const int values[] = {target.hour, target.minute, target.second};
    // i % 3 wraps back to the hour at index 3. A target of 7:05:00 gives "7", "5", "0" at indexes
    // 0 to 2 and again at 3 to 5; there is no zero padding.
    for (int i = 0; i < 6; ++i) rt_.setText(kMainWindow, kClockFields[i], std::to_string(values[i % 3]));
}

void MainWindow::showTold(std::string_view control, std::string_view text) {
    if (rt_.text(kMainWindow, control) == text) return;
    rt_.setText(kMainWindow, control, text);
    rt_.announce(kMainWindow, control);
}

void MainWindow::showClockLines(std::string_view text) {
    showTold(mainw::剩余时间标签, text);
    showTold(mainw::现在时间标签1, text);
}

void MainWindow::alertLine(PowerPage page) {
    switch (page) {
    case PowerPage::Clock:
        rt_.alert(kMainWindow, mainw::剩余时间标签);
        rt_.alert(kMainWindow, mainw::现在时间标签1);
        break;
    case PowerPage::Countdown: rt_.alert(kMainWindow, mainw::现在时间标签3); break;
    case PowerPage::Watch: rt_.alert(kMainWindow, mainw::等待状态标签); break;
    }
}

// Returns the text as typed, without parsing or range checks; a blank field comes back as an empty
// string.
std::array<std::string, 3> MainWindow::countdownFields() {
    return {rt_.text(kMainWindow, kCountdownFields[0]), rt_.text(kMainWindow, kCountdownFields[1]),
            rt_.text(kMainWindow, kCountdownFields[2])};
}

void MainWindow::clearCountdownFields() {
    for (auto field : kCountdownFields) rt_.setText(kMainWindow, field, "");
}

// With withStart false the start button keeps its present state, whatever happens to the fields.
void MainWindow::lockCountdownFields(bool locked, bool withStart) {
    for (auto field : kCountdownFields) rt_.setEnabled(kMainWindow, field, !locked);
    if (withStart) rt_.setEnabled(kMainWindow, mainw::计时图形按钮, !locked);
}

void MainWindow::showCountdownLine(std::string_view text) { showTold(mainw::现在时间标签3, text); }

void MainWindow::showCaption(std::string_view text) { rt_.setText(kMainWindow, "", text); }


void MainWindow::showCountdownPaused(bool paused) {
    showTold(mainw::超级按钮4, countdownPauseCaption(paused));
}

// Set once, not each second: a period set starts the timer's count again.
void MainWindow::runClock(std::string_view timer, int periodMs) {
    if (periodMs != rt_.period(kMainWindow, timer)) rt_.setPeriod(kMainWindow, timer, periodMs);
}

void MainWindow::runCountdownClock(int periodMs) { runClock(mainw::时钟2, periodMs); }

void MainWindow::runClockScheduleClock(int periodMs) { runClock(mainw::剩余时间时钟, periodMs); }

void MainWindow::showDate(std::string_view text) {
    rt_.setText(kMainWindow, mainw::时间标签, text);
    rt_.setText(kMainWindow, mainw::时间标签1, text);
}

// Passing false for thirdPageToo leaves that page's label to the text showClockLines put there.
void MainWindow::showClock(std::string_view text, bool thirdPageToo) {
    rt_.setText(kMainWindow, mainw::现在时间标签, text);
    if (thirdPageToo) rt_.setText(kMainWindow, mainw::现在时间标签1, text);
    rt_.setText(kMainWindow, mainw::现在时间标签2, text);
}

// An unticked box gives nullopt. A ticked box with a blank field gives an empty string, so the two
// cases stay distinct for the caller.
std::optional<std::string> MainWindow::programToRun() {
    if (!rt_.checked(kMainWindow, mainw::运行程序选择框)) return std::nullopt;
    return rt_.text(kMainWindow, mainw::运行程序编辑框);
}

// A ticked box alone is not enough: without any text the reminder counts as not configured.
bool MainWindow::reminderConfigured() {
    return rt_.checked(kMainWindow, mainw::弹出窗口选择框) && !rt_.text(kMainWindow, mainw::窗口内容编辑框).empty();
}

// Unlike programToRun, a ticked box with a blank path gives nullopt, the same as an unticked one.
std::optional<std::string> MainWindow::musicToPlay() {
    if (!rt_.checked(kMainWindow, mainw::播放音乐选择框)) return std::nullopt;
    std::string path = rt_.text(kMainWindow, mainw::播放音乐编辑框);
    if (path.empty()) return std::nullopt;
    return path;
}

bool MainWindow::powerChecked(PowerPage page, PowerCode code) {
    return rt_.checked(kMainWindow, powerChoiceName(page, code)) != 0;
}

void MainWindow::showReminderBox() { openReminderBox(host_); }

void MainWindow::showInfoBox() { openInfoBox(host_); }

void showScheduleButtons(Runtime& rt, CommandButtons which) {
    // Hidden first: two buttons never share the column, not even for a moment.
    const auto show = [&](CommandButtons mine, std::string_view start, std::string_view change, bool on) {
        if ((which == mine) != on) return;
        rt.setVisible(kMainWindow, start, on);
        rt.setVisible(kMainWindow, change, on);
    };
    for (bool on : {false, true}) {
        show(CommandButtons::Clock, mainw::定时图形按钮, mainw::定时更改按钮, on);
        show(CommandButtons::Countdown, mainw::计时图形按钮, mainw::计时更改按钮, on);
        show(CommandButtons::Watch, mainw::完成图形按钮, mainw::完成更改按钮, on);
    }
}

void clearThirdPageTasks(Runtime& rt) {
    for (auto box : {mainw::运行程序选择框, mainw::播放音乐选择框, mainw::弹出窗口选择框}) rt.setChecked(kMainWindow, box, 0);
    for (auto field : {mainw::运行程序编辑框, mainw::播放音乐编辑框, mainw::窗口内容编辑框}) rt.setText(kMainWindow, field, "");
}

// An order is what choosing 定时 and pressing 开始 would make: no task of the
// third page is left to hold its power request in a box.
void MainWindow::showClockOrder(PowerCode code, const ClockTarget& target) {
    clearThirdPageTasks(rt_);
    rt_.setPage(kMainWindow, mainw::选择夹1, 0);
    showScheduleButtons(rt_, CommandButtons::Clock);
    showPowerChoice(rt_, PowerPage::Clock, code);
    const int values[] = {target.hour, target.minute, target.second};
    for (int i = 0; i < 3; ++i) rt_.setText(kMainWindow, kClockFields[i], std::to_string(values[i]));
}

void MainWindow::showCountdownOrder(PowerCode code, int hours, int minutes, int seconds) {
    rt_.setPage(kMainWindow, mainw::选择夹1, 1);
    showScheduleButtons(rt_, CommandButtons::Countdown);
    showPowerChoice(rt_, PowerPage::Countdown, code);
    const int values[] = {hours, minutes, seconds};
    for (int i = 0; i < 3; ++i) rt_.setText(kMainWindow, kCountdownFields[i], std::to_string(values[i]));
}

// ---- the fourth page ------------------------------------------------------

namespace {

constexpr std::string_view kWatchKinds[] = {mainw::程序结束单选框, mainw::程序空闲单选框, mainw::下载完成单选框,
                                            mainw::文件不变单选框};
constexpr WatchKind kWatchKindOf[] = {WatchKind::ProgramEnd, WatchKind::ProgramQuiet, WatchKind::NetworkQuiet,
                                      WatchKind::FilesQuiet};
constexpr std::string_view kWatchFields[] = {mainw::程序列表框, mainw::文件路径编辑框, mainw::文件浏览按钮, mainw::空闲分钟编辑框,
                                             mainw::占用编辑框, mainw::网速编辑框, mainw::读写编辑框};

int fieldNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return 0;  // the engine refuses 0 with its words
    int n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        n = n * 10 + (ch - '0');
    }
    return n;
}

} // namespace

void MainWindow::fillProgramList() {
    listed_ = engine().programsToWatch();
    std::vector<std::string> entries;
    for (const RunningProgram& p : listed_) entries.push_back(programChoiceText(p));
    rt_.setItems(kMainWindow, mainw::程序列表框, entries);
}

WatchOrder MainWindow::watchOrderOnPage() {
    WatchOrder order;
    for (std::size_t i = 0; i < std::size(kWatchKinds); ++i)
        if (rt_.checked(kMainWindow, kWatchKinds[i])) order.kind = kWatchKindOf[i];
    for (const PowerRow& row : kPowerRows)
        if (rt_.checked(kMainWindow, powerChoiceName(PowerPage::Watch, row.code))) {
            order.power = row.code;
            break;
        }
    if (order.kind == WatchKind::FilesQuiet) order.path = rt_.text(kMainWindow, mainw::文件路径编辑框);
    const std::string typed = order.kind == WatchKind::FilesQuiet ? std::string() : rt_.text(kMainWindow, mainw::程序列表框);
    const auto entry = std::find_if(listed_.begin(), listed_.end(),
                                    [&](const RunningProgram& p) { return programChoiceText(p) == typed; });
    // An entry names its program by number and file: the number must still be that program.
    if (entry != listed_.end()) {
        order.pid = entry->pid;
        order.file = entry->file;
    } else {
        readWatchTarget(typed, order);
    }
    order.minutes = fieldNumber(rt_.text(kMainWindow, mainw::空闲分钟编辑框));
    order.cpuPercent = fieldNumber(rt_.text(kMainWindow, mainw::占用编辑框));
    order.kbps = fieldNumber(rt_.text(kMainWindow, mainw::网速编辑框));
    order.ioKbps = fieldNumber(rt_.text(kMainWindow, mainw::读写编辑框));
    return order;
}

void MainWindow::chooseWatchKind(std::string_view radio) {
    for (auto kind : kWatchKinds) rt_.setChecked(kMainWindow, kind, kind == radio);
    showWatchLimits();
}

void MainWindow::showWatchLimits() {
    const bool network = rt_.checked(kMainWindow, mainw::下载完成单选框) != 0;
    const bool quiet = rt_.checked(kMainWindow, mainw::程序空闲单选框) != 0;
    const bool files = rt_.checked(kMainWindow, mainw::文件不变单选框) != 0;
    // One place for the list and the path: the chosen kind's shows. Hidden first, so
    // the focus on the one going has somewhere to go.
    for (bool on : {false, true}) {
        if (files == on)
            for (auto name : {mainw::文件路径编辑框, mainw::文件浏览按钮}) rt_.setVisible(kMainWindow, name, on);
        if (!files == on) rt_.setVisible(kMainWindow, mainw::程序列表框, on);
    }
    for (auto name : {std::string_view("标签25"), mainw::网速编辑框, std::string_view("标签26")})
        rt_.setVisible(kMainWindow, name, network);
    for (auto name : {std::string_view("标签27"), mainw::读写编辑框, std::string_view("标签28")})
        rt_.setVisible(kMainWindow, name, !network);
    // Only the chosen kind's fields take input: a program's end has no limits, the network no program.
    if (engine().watchArmed()) return;  // locked as they are
    rt_.setEnabled(kMainWindow, mainw::程序列表框, !network && !files);
    rt_.setEnabled(kMainWindow, mainw::文件路径编辑框, files);
    rt_.setEnabled(kMainWindow, mainw::文件浏览按钮, files);
    rt_.setEnabled(kMainWindow, mainw::空闲分钟编辑框, quiet || network || files);
    rt_.setEnabled(kMainWindow, mainw::占用编辑框, quiet);
    rt_.setEnabled(kMainWindow, mainw::读写编辑框, quiet);
    rt_.setEnabled(kMainWindow, mainw::网速编辑框, network);
}

void MainWindow::startWatch() {
    if (engine().watchArmed()) return;  // the page is locked; a second press arms nothing
    const bool anyPower = std::any_of(std::begin(kPowerRows), std::end(kPowerRows), [this](const PowerRow& row) {
        return rt_.checked(kMainWindow, powerChoiceName(PowerPage::Watch, row.code)) != 0;
    });
    if (!anyPower) {
        // "请选择关机、重启、注销或待机": the choices' captions in their order.
        std::string ask = "请选择";
        for (const PowerRow& row : kPowerRows) {
            if (&row != &kPowerRows[0]) ask += &row == &kPowerRows[std::size(kPowerRows) - 1] ? "或" : "、";
            ask += row.caption;
        }
        rt_.messageBox(ask);
        return;
    }
    if (const auto refusal = engine().armWatch(watchOrderOnPage())) rt_.messageBox(refusalWords(*refusal));
}

void MainWindow::showWatchLine(std::string_view text) { showTold(mainw::等待状态标签, text); }

bool MainWindow::watchLineFits(std::string_view text) { return rt_.textFits(kMainWindow, mainw::等待状态标签, text); }

void MainWindow::lockWatchChoices(bool locked) {
    for (auto radio : kWatchKinds) rt_.setEnabled(kMainWindow, radio, !locked);
    for (auto field : kWatchFields) rt_.setEnabled(kMainWindow, field, !locked);
    for (const PowerRow& row : kPowerRows) rt_.setEnabled(kMainWindow, powerChoiceName(PowerPage::Watch, row.code), !locked);
    rt_.setEnabled(kMainWindow, furtherPowerButtonName(PowerPage::Watch), !locked);
    rt_.setEnabled(kMainWindow, mainw::完成图形按钮, !locked);
    if (!locked) showWatchLimits();
}

void MainWindow::showWatchOrder(const WatchOrder& order) {
    rt_.setPage(kMainWindow, mainw::选择夹1, 3);
    showScheduleButtons(rt_, CommandButtons::Watch);
    for (std::size_t i = 0; i < std::size(kWatchKinds); ++i)
        rt_.setChecked(kMainWindow, kWatchKinds[i], kWatchKindOf[i] == order.kind);
    showPowerChoice(rt_, PowerPage::Watch, order.power);
    if (order.kind == WatchKind::FilesQuiet) {
        rt_.setText(kMainWindow, mainw::文件路径编辑框, order.path);
    } else {
        rt_.setText(kMainWindow, mainw::程序列表框, !order.file.empty() ? order.file
                                                   : order.pid      ? std::to_string(*order.pid)
                                                                    : std::string());
    }
    rt_.setText(kMainWindow, mainw::空闲分钟编辑框, std::to_string(order.minutes));
    rt_.setText(kMainWindow, mainw::占用编辑框, std::to_string(order.cpuPercent));
    rt_.setText(kMainWindow, mainw::网速编辑框, std::to_string(order.kbps));
    rt_.setText(kMainWindow, mainw::读写编辑框, std::to_string(order.ioKbps));
    showWatchLimits();
}

// The existence test makes this harmless to call when no question is open.
void MainWindow::closeQuestions() {
    if (rt_.windowExists(window::PowerConfirmBox)) rt_.destroyWindow(window::PowerConfirmBox);
}

} // namespace oravix
