#include "shell/app.h"

#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

App::App(Runtime& rt) : rt_(rt), engine_(rt) {
    // A firing with a reminder waits in these boxes.
    engine_.setReminderBoxHook([this] { openReminderBox(*this); });
    engine_.setInfoBoxHook([this] { openInfoBox(*this); });
    engine_.setMissedNoticeHook([this] { warning_.tellMissed(); });
}

int App::run() {
    rt_.loadStartupWindow(mainWindow_.describe());
    rt_.runMessageLoop();
    return 0;
}

int App::checkAlreadyRunning(std::string_view name) {
    int answer;
    const auto opened = rt_.openFileMappingA(name);
    if (opened) {
        answer = 1;
    } else if (const auto created = rt_.createFileMappingA(name)) {
        // Never closed: the object lives as long as this process. Another copy
        // may have made it since the open found nothing: the creation knows.
        answer = created->existed ? 1 : 0;
    } else {
        answer = -1;
    }
    if (opened) rt_.closeHandle(*opened);
    return answer;
}

bool App::anotherInstanceRuns() { return checkAlreadyRunning(kInstanceObjectName) == 1; }

void App::prepareMainWindow() {
    if (anotherInstanceRuns()) openAlreadyRunningBox(*this);
    rt_.setGeometry(kMainWindow, "", Geometry::Width, 300);
    rt_.setGeometry(kMainWindow, "", Geometry::Height, 194);
    engine_.refreshDateLabels();
    engine_.refreshClockLabels();
    tray_.installTrayIcon();
    tray_.setUpMenuSkin();
    rt_.setVisible(kMainWindow, "图片框2", true);
    rt_.setGeometry(kMainWindow, "图片框2", Geometry::Left, 43);
    rt_.setGeometry(kMainWindow, "图片框2", Geometry::Top, 30);
}

void App::endSecondInstance() {
    rt_.playSound("close.wav");
    rt_.exitProcess(0);
}

void App::exitProgram() { rt_.destroyWindow(kMainWindow); }

void App::finishExit() {
    rt_.destroyWindow(kMainWindow);
    rt_.destroyWindow(window::ExitHelperWindow);
}

} // namespace oravix
