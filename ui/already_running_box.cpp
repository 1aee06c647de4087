// AlreadyRunningBox: a second copy says so and ends.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

struct AlreadyRunningBox {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = dialogFrameRow(window::AlreadyRunningBox);
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { fill(); };
        ControlList c;
        auto& message = c.add(ControlKind::Edit, dlg::编辑框1, row.group, inContentGroup(row, {59, 51, 121, 32}),
                              "获取信息失败！请告知我们！");
        message.readOnly = true;
        message.multiLine = true;
        message.tabStop = false;
        message.background = kFace;
        auto& warning = c.add(ControlKind::Picture, "图片框1", row.group, inContentGroup(row, {12, 37, 40, 40}));
        warning.picture = "warning.gif";
        warning.background = kFace;
        addDialogFrame(c, row, [this] { host.endSecondInstance(); }, [this] { host.endSecondInstance(); });
        w.controls = c.take();
        return w;
    }

    void fill() {
        Runtime& rt = host.runtime();
        rt.playSound("open.wav");
        if (host.anotherInstanceRuns()) rt.setText(window::AlreadyRunningBox, dlg::编辑框1, "程序已经在运行啦！");
    }
};

} // namespace

void openAlreadyRunningBox(Host& host) {
    AlreadyRunningBox box{host};
    host.runtime().loadModal(box.describe());
}

} // namespace oravix
