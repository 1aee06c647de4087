// HelpWindow: the usage text, written afresh at each opening.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kFrame = textWindowFrame(window::HelpWindow, "    帮助窗口  版本：V0401", "程序使用说明书");

constexpr std::string_view kUsageText =
    "\r\n"
    "　　　欢迎使用Oravix——版本：0410\r\n"
    "　功能介绍\r\n"
    "　一：定时关机、重启、注销、待机\r\n"
    "　二：倒计时关机、重启、注销、待机\r\n"
    "　三：定时执行程序、播放音乐、提醒功能\r\n"
    "\r\n"
    "==========================================\r\n"
    "　因为功能不多，相信您也能看明白\r\n"
    "　在此就不多说了！祝：身体健康！工作顺利！\r\n"
    "\r\n"
    // The credits.
    "　　作者：Oravix 开发组\r\n"
    "　　即时通讯：000000000\r\n"
    "　　E-mail：team@oravix.example.org\r\n"
    "　　　　　　　　编写日期：2004年01月06日";

struct HelpWindow {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { created(); };
        ControlList c;
        // The row of 42 equals signs only fills the box until created() sets the usage text. In
        // the group at 9, 29 the box lands at 4, 16.
        addScrolledText(c, row, {13, 45, 272, 112}, std::string(42, '='));
        // One lambda serves both buttons. It is copied into each handler and holds this, so the
        // HelpWindow object must outlive the window.
        const auto close = [this] { closeDialog(host.runtime(), window::HelpWindow); };
        addDialogFrame(c, row, close, close);
        w.controls = c.take();
        return w;
    }

    void created() {
        Runtime& rt = host.runtime();
        rt.playSound("open.wav");
        // Placement reads the dialog's width and height from the runtime, so it waits for
        // onCreated instead of happening in describe().
        placeBesideMainWindow(rt, window::HelpWindow);
        rt.setText(window::HelpWindow, dlg::编辑框1, kUsageText);
    }
};

} // namespace

void openHelpWindow(Host& host) {
    HelpWindow help{host};
    host.runtime().loadModal(help.describe());
}

} // namespace oravix
