// InfoBox: the notice that a task's time has come, after the reminder.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

struct InfoBox {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = dialogFrameRow(window::InfoBox);
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { fillInfoBox(); };
        ControlList c;
        auto& warning = c.add(ControlKind::Picture, dlg::图片框1, row.group, inContentGroup(row, {12, 37, 40, 40}));
        warning.picture = "warning.gif";
        warning.background = kFace;
        auto& notice = c.add(ControlKind::Edit, dlg::编辑框1, row.group, inContentGroup(row, {59, 51, 121, 32}),
                             "获取信息失败！请告知我们！");
        notice.readOnly = true;
        notice.multiLine = true;
        notice.tabStop = false;
        notice.textColor = rgb(0x000000);
        notice.background = kFace;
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
    InfoBox box{host};
    host.runtime().loadModal(box.describe());
}

} // namespace oravix
