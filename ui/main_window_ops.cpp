// Handlers of MainWindow's frame, menu bar and pages.
#include "shell/app.h"

namespace oravix {

namespace {
constexpr std::string_view kPanels[] = {"外形框1", "外形框2", "外形框3"};

// The panel that each menu-bar button opens.
std::string_view panelOf(std::string_view button) {
    if (button == "超级按钮1") return "外形框2";
    if (button == "超级按钮2") return "外形框1";
    return "外形框3";
}
} // namespace

void App::hideMainWindow() { rt_.setVisible(kMainWindow, "", false); }

void App::hideDropDownPanels() {
    for (auto panel : kPanels) rt_.setVisible(kMainWindow, panel, false);
}

void App::openDropDownPanel(std::string_view panel, std::string_view button) {
    rt_.setGeometry(kMainWindow, panel, Geometry::Top, 44);
    rt_.setGeometry(kMainWindow, panel, Geometry::Left, rt_.geometry(kMainWindow, button, Geometry::Left));
    rt_.setVisible(kMainWindow, panel, true);
}

void App::hideOtherDropDownPanels(std::string_view button) {
    const auto own = panelOf(button);
    for (auto panel : kPanels)
        if (panel != own) rt_.setVisible(kMainWindow, panel, false);
}

void App::enableWindowDrag() { rt_.enableDrag(kMainWindow); }

void App::hideSplash() { rt_.setVisible(kMainWindow, "图片框2", false); }

void App::advanceSplashCounter() {
    rt_.setPosition(kMainWindow, "进度条1", rt_.position(kMainWindow, "进度条1") + 2);
    if (rt_.position(kMainWindow, "进度条1") > 10) rt_.setVisible(kMainWindow, "图片框2", false);
}

void App::browseProgramFile() {
    rt_.setText(kMainWindow, "运行程序编辑框", rt_.runFileDialog(kMainWindow, "程序通用对话框"));
}

void App::browseMusicFile() {
    rt_.setText(kMainWindow, "播放音乐编辑框", rt_.runFileDialog(kMainWindow, "音乐通用对话框"));
}

} // namespace oravix
