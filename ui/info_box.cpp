// InfoBox: the notice that a task's time has come, after the reminder.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kFrame = messageBoxFrame(window::InfoBox, "    信息提示框 版本：V0401");

struct InfoBox {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { fillInfoBox(); };
        ControlList c;
        addWarningPicture(c, row);
        // Starting text, which stays if no reminder is configured when the box is created. 59, 51
        // in the window becomes 51, 29 inside the group at 8, 22.
        addMessageText(c, row, {59, 51, 121, 32}, "获取信息失败！请告知我们！");
        const auto close = [this] { closeDialog(host.runtime(), window::InfoBox); };
        addDialogFrame(c, row, close, close);
        w.controls = c.take();
        return w;
    }

    void fillInfoBox() {
        Runtime& rt = host.runtime();
        placeBesideMainWindow(rt, window::InfoBox);
        rt.playSound("open.wav");
        if (host.engine().reminderConfigured())
            rt.setText(window::InfoBox, dlg::编辑框1, "提醒！你指定任务的时间到啦！^o^");
    }
};

} // namespace

void openInfoBox(Host& host) {
    // box is a local whose handlers keep a pointer to it. That works because loadModal returns
    // only after the window is closed.
    InfoBox box{host};
    host.runtime().loadModal(box.describe());
}

} // namespace oravix
