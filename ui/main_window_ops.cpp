// Handlers of MainWindow's frame, menu bar and pages.
#include "shell/app.h"

namespace oravix {

namespace {
constexpr std::string_view kPanels[] = {"外形框1", "外形框2", "外形框3"};
} // namespace

void App::hideMainWindow() { rt_.setVisible(kMainWindow, "", false); }

void App::hideDropDownPanel(std::string_view panel) { rt_.setVisible(kMainWindow, panel, false); }

void App::hideDropDownPanels() {
    for (auto panel : kPanels) hideDropDownPanel(panel);
}

void App::openDropDownPanel(std::string_view panel, std::string_view button) {
    rt_.setGeometry(kMainWindow, panel, Geometry::Top, 44);
    rt_.setGeometry(kMainWindow, panel, Geometry::Left, rt_.geometry(kMainWindow, button, Geometry::Left));
    rt_.setVisible(kMainWindow, panel, true);
}

void App::hideOtherDropDownPanels(std::string_view ownPanel) {
    for (auto panel : kPanels)
        if (panel != ownPanel) hideDropDownPanel(panel);
}

void App::enableWindowDrag() { rt_.enableDrag(kMainWindow); }

void App::hideSplash() { rt_.setVisible(kMainWindow, "图片框2", false); }

void App::advanceSplashCounter() {
    rt_.setPosition(kMainWindow, "进度条1", rt_.position(kMainWindow, "进度条1") + 2);
    if (rt_.position(kMainWindow, "进度条1") > 10) hideSplash();
}

void App::browseProgramFile() {
    rt_.setText(kMainWindow, "运行程序编辑框", rt_.runFileDialog(kMainWindow, "程序通用对话框"));
}

void App::browseMusicFile() {
    rt_.setText(kMainWindow, "播放音乐编辑框", rt_.runFileDialog(kMainWindow, "音乐通用对话框"));
}

} // namespace oravix
