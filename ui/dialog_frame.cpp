/*
 * Turns one DialogFrameRow into the window description and surrounding controls of a secondary
 * window, and places and closes such a window at run time. A caller takes dialogWindow first,
 * lists its content, then calls addDialogFrame, because earlier controls lie above later ones. The
 * row holds window coordinates while a child control is placed relative to its parent, so child
 * rectangles are shifted by the origin of the group or frame box. Placement reads the created
 * window's size, so it belongs in a handler, not in building the description.
 */
#include "ui/dialog_frame.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/timetext.h"
#include "ui/names.h"

namespace oravix {
namespace {

Rect shift(Rect r, int dx, int dy) { return {r.left - dx, r.top - dy, r.width, r.height}; }

} // namespace

WindowDesc dialogWindow(const DialogFrameRow& row) {
    WindowDesc w;
    w.name = std::string(row.window);
    w.title = windowTitle(row.caption);
    w.rect = {50, 50, row.width, row.height};
    w.background = kFace;
    w.icon = "program.ico";
    // These names must match the two picture buttons that addDialogFrame creates, or Enter and
    // Escape would point at no control.
    w.defaultButton = std::string(dlg::图形按钮1);
    w.cancelButton = std::string(dlg::图形按钮2);
    return w;
}

Rect inContentGroup(const DialogFrameRow& row, Rect r) {
    // Both are window coordinates.
    return shift(r, row.groupRect.left, row.groupRect.top);
}

void addDialogFrame(ControlList& c, const DialogFrameRow& row, Handler onOk, Handler onClose) {
    const auto inFrame = [&](Rect r) { return shift(r, row.frame.left, row.frame.top); };

    const Rect okRect{row.okLeft, row.okTop, 60, 20};
    // The place is relative to whichever box holds the button: with okInGroup, 104, 107 in a group
    // at 10, 30 becomes 94, 77; otherwise 230, 172 in a frame at 1, 1 becomes 229, 171.
    auto& ok = c.add(ControlKind::PictureButton, dlg::图形按钮1, row.okInGroup ? row.group : row.frameBox,
                     row.okInGroup ? inContentGroup(row, okRect) : inFrame(okRect), std::string(row.ok.caption));
    ok.pictures = pictureSet(std::string(row.ok.set));
    ok.onClick = std::move(onOk);

    auto& group = c.add(ControlKind::GroupBox, row.group, row.frameBox, inFrame(row.groupRect),
                        std::string(row.groupCaption));
    group.background = kFace;
    group.textColor = rgb(0x000000);

    auto& close = c.add(ControlKind::PictureButton, dlg::图形按钮2, row.frameBox,
                        inFrame({row.closeLeft, row.closeTop, 20, 20}));
    close.pictures = pictureSet("btn_close");
    close.onClick = std::move(onClose);
    close.accName = "关闭";

    auto& icon = c.add(ControlKind::Picture, "图片框2", row.frameBox, inFrame({row.iconLeft, row.iconTop, 20, 20}));
    icon.picture = "program.ico";
    icon.background = kTitleLeft;

    auto& strip = c.add(ControlKind::Label, "标签8", row.frameBox, inFrame(row.title), std::string(row.caption));
    strip.gradient = std::array<Color, 3>{kTitleLeft, kTitleMiddle, kTitleRight};
    strip.textColor = rgb(0xFFFFFF);
    strip.accHidden = true;

    // The frame box has no parent, so unlike the controls inside it, its rectangle stays in window
    // coordinates and needs no shift.
    auto& frame = c.add(ControlKind::Shape, row.frameBox, "", row.frame);
    frame.outline = kOutline;
    frame.background = kFace;

    auto& edge = c.add(ControlKind::Label, "标签1", "", {0, 0, row.width, row.height});
    edge.border = Border::Raised;
    edge.transparent = true;
}

ControlDesc& addMessageText(ControlList& c, const DialogFrameRow& row, Rect windowRect, std::string text) {
    auto& message = c.add(ControlKind::Edit, dlg::编辑框1, row.group, inContentGroup(row, windowRect), std::move(text));
    message.readOnly = true;
    message.multiLine = true;
    message.tabStop = false;
    message.textColor = rgb(0x000000);
    message.background = kFace;
    return message;
}

ControlDesc& addScrolledText(ControlList& c, const DialogFrameRow& row, Rect windowRect, std::string text) {
    auto& box = c.add(ControlKind::Edit, dlg::编辑框1, row.group, inContentGroup(row, windowRect), std::move(text));
    box.readOnly = true;
    box.multiLine = true;
    box.vScroll = true;
    box.border = Border::ThinSunken;
    box.textColor = rgb(0x000000);
    box.background = rgb(0xFFFFFF);
    return box;
}

void addWarningPicture(ControlList& c, const DialogFrameRow& row) {
    auto& warning = c.add(ControlKind::Picture, dlg::图片框1, row.group, inContentGroup(row, {12, 37, 40, 40}));
    warning.picture = "warning.gif";
    warning.background = kFace;
}

void placeBesideMainWindow(Runtime& rt, std::string_view dialog) {
    // Without MainWindow there is nothing to measure from, so the dialog keeps its present place.
    if (!rt.windowExists(kMainWindow)) return;
    int left = truncateToInt(rt.geometry(kMainWindow, "", Geometry::Left) + 58.0);
    int top = truncateToInt(rt.geometry(kMainWindow, "", Geometry::Top) + 40.0);
    // A dialog that cannot be seen leaves MainWindow disabled: keep it on the screen.
    const Rect area = rt.workAreaNear(left, top);
    const int width = rt.geometry(dialog, "", Geometry::Width);
    const int height = rt.geometry(dialog, "", Geometry::Height);
    // The inner min pulls the far edge in, then the outer max wins: in an area from 0 to 1024, a
    // dialog 200 wide wanted at 958 moves to 824, while one wider than the area starts at its left
    // edge.
    left = std::max(area.left, std::min(left, area.left + area.width - width));
    top = std::max(area.top, std::min(top, area.top + area.height - height));
    rt.setGeometry(dialog, "", Geometry::Left, left);
    rt.setGeometry(dialog, "", Geometry::Top, top);
}

void closeDialog(Runtime& rt, std::string_view dialog) {
    rt.playSound("close.wav");
    rt.destroyWindow(dialog);
}

} // namespace oravix
