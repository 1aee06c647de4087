// SoftwareNotesWindow: the terms of use.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kFrame = textWindowFrame(window::SoftwareNotesWindow, "    软件说明  版本：V0401", "软件使用条款");

// Few blanks: the box wraps at them first, which splits "Windows 98" and "E-mail" badly.
constexpr const char* kTerms =
    "　　感谢你使用Oravix！本程序在Windows98、ME、2000、XP和2003下测试过，都没有发现问题，"
    "但难免还有错误。发现错误时，请告诉我们。\r\n"
    "　　联系我们：即时通讯000000000，电子邮件team@oravix.example.org，电话000-00000000。"
    "欢迎你提出意见和建议！";

struct SoftwareNotesWindow {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { created(); };
        ControlList c;
        auto& icon = c.add(ControlKind::Picture, dlg::图片框1, row.group, inContentGroup(row, {16, 47, 56, 49}));
        icon.picture = "program.ico";
        icon.background = kFace;
        addScrolledText(c, row, {72, 48, 211, 108}, kTerms).tabStop = false;
        const auto close = [this] { closeDialog(host.runtime(), window::SoftwareNotesWindow); };
        addDialogFrame(c, row, close, close);
        w.controls = c.take();
        return w;
    }

    // Runs from onCreated because placing the window by name needs it to exist already.
    void created() {
        Runtime& rt = host.runtime();
        placeBesideMainWindow(rt, window::SoftwareNotesWindow);
        rt.playSound("open.wav");
    }
};

} // namespace

// The window's handlers point into the local notes object, so this relies on loadModal returning
// only after the window has closed.
void openSoftwareNotesWindow(Host& host) {
    SoftwareNotesWindow notes{host};
    host.runtime().loadModal(notes.describe());
}

} // namespace oravix
