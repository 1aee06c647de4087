// Handlers of MainWindow's frame, menu bar and pages.
#include "ui/main_window.h"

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

void MainWindow::hideSplash() { rt_.setVisible(kMainWindow, "图片框2", false); }

void MainWindow::advanceSplashCounter() {
    rt_.setPosition(kMainWindow, "进度条1", rt_.position(kMainWindow, "进度条1") + 2);
    if (rt_.position(kMainWindow, "进度条1") > 10) {
        hideSplash();
        // The picture is gone and nothing shows it again: the counter has no more to do.
        rt_.setPeriod(kMainWindow, "时钟3", 0);
    }
}

void MainWindow::browseProgramFile() {
    rt_.setText(kMainWindow, mainw::运行程序编辑框, rt_.runFileDialog(kMainWindow, "程序通用对话框"));
}

void MainWindow::browseMusicFile() {
    rt_.setText(kMainWindow, mainw::播放音乐编辑框, rt_.runFileDialog(kMainWindow, "音乐通用对话框"));
}

} // namespace oravix
