// ReminderBox: the user's reminder text, when a clock-time task fires.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kFrame = messageBoxFrame(window::ReminderBox, "    任务提醒框 版本：V0401");

struct ReminderBox {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { fillReminderBox(); };
        ControlList c;
        // No scroll bars: a long text wraps at the box's width.
        addMessageText(c, row, {11, 35, 173, 53}, "获取信息内容！失败！请告知我们！E-mail:team@oravix.example.org");
        const auto close = [this] { closeDialog(host.runtime(), window::ReminderBox); };
        addDialogFrame(c, row, close, close);
        w.controls = c.take();
        return w;
    }

    void fillReminderBox() {
        Runtime& rt = host.runtime();
        placeBesideMainWindow(rt, window::ReminderBox);
        rt.playSound("reminder.wav");
        // Byte for byte: blanks and line breaks are the user's.
        if (host.engine().reminderConfigured())
            rt.setText(window::ReminderBox, dlg::编辑框1, rt.text(kMainWindow, mainw::窗口内容编辑框));
    }
};

} // namespace

void openReminderBox(Host& host) {
    ReminderBox box{host};
    host.runtime().loadModal(box.describe());
}

} // namespace oravix
