// The windows of start-up and exit: AlreadyRunningBox and ExitHelperWindow.
#include "shell/app.h"
#include "ui/controls.h"
#include "ui/windows.h"

namespace oravix {

// Builds the box without the shared dialog frame, so every position here is set by hand against
// the 200 by 121 window. The handlers hold app by reference, so it must outlive the window.
WindowDesc alreadyRunningBoxDesc(App& app) {
    WindowDesc w;
    w.name = "AlreadyRunningBox";
    w.rect = {50, 50, 200, 121};
    w.background = kFace;
    w.icon = "program.ico";
    w.onCreated = [&app] { app.fillAlreadyRunningBox(); };

    ControlList c;
    auto& message = c.add(ControlKind::Edit, "编辑框1", "", {59, 51, 121, 32}, "获取信息失败！请告知我们！");
    message.readOnly = true;
    message.multiLine = true;
    // Keeps Tab on the buttons, since the text is read-only.
    message.tabStop = false;
    message.background = kFace;
    auto& warning = c.add(ControlKind::Picture, "图片框1", "", {12, 37, 40, 40});
    warning.picture = "warning.gif";
    warning.background = kFace;
    auto& ok = c.add(ControlKind::PictureButton, "图形按钮1", "", {132, 95, 60, 20}, "确定(&E)");
    ok.pictures = pictureSet("btn_ok");
    // OK and the close button run the same call, so either way out ends the second instance.
    ok.onClick = [&app] { app.endSecondInstance(); };
    c.add(ControlKind::GroupBox, "分组框1", "", {8, 22, 184, 70}).background = kFace;
    auto& close = c.add(ControlKind::PictureButton, "图形按钮2", "", {175, 2, 20, 20});
    close.pictures = pictureSet("btn_close");
    close.onClick = [&app] { app.endSecondInstance(); };
    auto& icon = c.add(ControlKind::Picture, "图片框2", "", {5, 2, 20, 20});
    icon.picture = "program.ico";
    // Same colour as the first one of the strip's gradient, so the icon's background blends into
    // the strip's start.
    icon.background = rgb(0x38503D);
    auto& strip = c.add(ControlKind::Label, "标签8", "", {2, 2, 195, 20}, "    信息提示框 版本：V0401");
    strip.gradient = std::array<Color, 3>{rgb(0x38503D), rgb(0x167216), rgb(0x0D8206)};
    strip.textColor = rgb(0xFFFFFF);
    auto& frame = c.add(ControlKind::Shape, "外形框1", "", {2, 2, 196, 117});
    // Inset by 2 on each side: 200 - 4 = 196 and 121 - 4 = 117. A new window size has to be
    // carried into this rectangle and the edge below.
    frame.outline = rgb(0x808080);
    frame.background = kFace;
    auto& edge = c.add(ControlKind::Label, "标签1", "", {0, 0, 200, 121});
    edge.border = Border::Raised;
    edge.transparent = true;
    w.controls = c.take();
    return w;
}

// Has no controls; the window exists so that its creation calls finishExit(), which therefore runs
// only once the runtime has made the window.
WindowDesc exitHelperWindowDesc(App& app) {
    WindowDesc w;
    w.name = "ExitHelperWindow";
    w.rect = {50, 50, 380, 250};
    w.borderless = false;
    w.onCreated = [&app] { app.finishExit(); };
    return w;
}

} // namespace oravix
