// Handlers of MainWindow's frame, menu bar and pages.
#include "ui/main_window.h"

#include <string>

#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

namespace {
constexpr std::string_view kPanels[] = {mainw::外形框1, mainw::外形框2, mainw::外形框3};
} // namespace

void MainWindow::hideMainWindow() { rt_.setVisible(kMainWindow, "", false); }

void MainWindow::hideDropDownPanel(std::string_view panel) { rt_.setVisible(kMainWindow, panel, false); }

void MainWindow::hideDropDownPanels() {
    for (auto panel : kPanels) hideDropDownPanel(panel);
}

void MainWindow::openDropDownPanel(std::string_view panel, std::string_view button) {
    // One panel at a time, also when its access key opens it: the pointer did not pass over the others.
    hideOtherDropDownPanels(panel);
    rt_.setGeometry(kMainWindow, panel, Geometry::Top, 44);
    rt_.setGeometry(kMainWindow, panel, Geometry::Left, rt_.geometry(kMainWindow, button, Geometry::Left));
    rt_.setVisible(kMainWindow, panel, true);
}

void MainWindow::hideOtherDropDownPanels(std::string_view ownPanel) {
    for (auto panel : kPanels)
        if (panel != ownPanel) hideDropDownPanel(panel);
}

void MainWindow::exitThroughHelperWindow() {
    hideDropDownPanel(mainw::外形框2);
    openExitHelperWindow(host_);
}

void MainWindow::powerActionNow(int code) {
    hideDropDownPanel(mainw::外形框1);
    requestPowerActionNow(host_, code);
}

void MainWindow::enableWindowDrag() { rt_.enableDrag(kMainWindow); }

void MainWindow::pressPageMargin() {
    // The margin is a few pixels wide: a slip of the pointer must not drop an armed
    // schedule or a running countdown without a word.
    Engine& e = engine();
    if (e.state().scheduleArmed != 0 || e.countdownArmed()) return;
    host_.exitProgram();
}

void MainWindow::hideSplash() { rt_.setVisible(kMainWindow, "图片框2", false); }

void MainWindow::advanceSplashCounter() {
    rt_.setPosition(kMainWindow, "进度条1", rt_.position(kMainWindow, "进度条1") + 2);
    if (rt_.position(kMainWindow, "进度条1") > 10) hideSplash();
}

void MainWindow::browseProgramFile() { browseInto(mainw::运行程序编辑框, "程序通用对话框"); }

void MainWindow::browseMusicFile() { browseInto(mainw::播放音乐编辑框, "音乐通用对话框"); }

void MainWindow::browseInto(std::string_view field, std::string_view dialog) {
    // The dialog opens at the typed path (its folder and name); a cancel leaves the field as typed.
    const std::string typed = rt_.text(kMainWindow, field);
    rt_.setText(kMainWindow, dialog, typed);
    const std::string chosen = rt_.runFileDialog(kMainWindow, dialog);
    if (chosen != typed) rt_.setText(kMainWindow, field, chosen);
}

} // namespace oravix
