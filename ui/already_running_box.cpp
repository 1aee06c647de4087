// AlreadyRunningBox: a second copy says so and ends.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kFrame = messageBoxFrame(window::AlreadyRunningBox, "    信息提示框 版本：V0401");

struct AlreadyRunningBox {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { fill(); };
        ControlList c;
        // This failure text is the starting value. fill() replaces it only when the host confirms
        // another instance, so a box still showing it means that check came back false.
        addMessageText(c, row, {59, 51, 121, 32}, "获取信息失败！请告知我们！");
        addWarningPicture(c, row);
        // Both buttons go to the host's endSecondInstance instead of closeDialog, so this code
        // neither plays the close sound nor destroys the window itself.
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
