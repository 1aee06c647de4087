#pragma once
// The skin that every secondary window wears, and the two operations they share.
#include <string_view>

#include "runtime/runtime.h"
#include "ui/controls.h"

namespace oravix {

// One row of the frame's geometry table, in window coordinates.
struct DialogFrameRow {
    std::string_view window;
    int width = 0, height = 0;
    std::string_view frameBox;      // 外形框7 or 外形框1
    Rect frame;
    Rect title;
    std::string_view caption;
    int iconLeft = 0, iconTop = 0;
    int closeLeft = 0, closeTop = 0;
    std::string_view group;         // 分组框4 or 分组框1
    Rect groupRect;
    std::string_view groupCaption;
    int okLeft = 0, okTop = 0;
    std::string_view okSet;         // btn_ok (确定(E)), btn_dlgclose (关闭(C)), btn_no (否(N)) or btn_cancel (取消)
    bool okInGroup = false;         // else it sits in the frame box
};

// The row of one of the seven secondary windows.
const DialogFrameRow& dialogFrameRow(std::string_view window);

// A secondary window: borderless, face-coloured, at its stored place 50, 50;
// Enter presses its OK button, Escape its close button.
WindowDesc dialogWindow(const DialogFrameRow& row);

// Adds the frame below the content already listed: OK button, content group,
// close button, title icon, title strip, frame box, background label.
void addDialogFrame(ControlList& c, const DialogFrameRow& row, Handler onOk, Handler onClose);

// Content controls live in the content group; the tables give window coordinates.
Rect inContentGroup(const DialogFrameRow& row, Rect windowRect);

// The message boxes' parts: a read-only text in black on the face, and the
// 40 x 40 warning picture beside it.
ControlDesc& addMessageText(ControlList& c, const DialogFrameRow& row, Rect windowRect, std::string text);
void addWarningPicture(ControlList& c, const DialogFrameRow& row);
// The text windows' read-only text, black on white in a sunken box that scrolls.
ControlDesc& addScrolledText(ControlList& c, const DialogFrameRow& row, Rect windowRect, std::string text);

// Left = MainWindow's left + 58, then top = MainWindow's top + 40, moved back
// only as far as needed to lie inside the work area nearest to that place.
void placeBesideMainWindow(Runtime& rt, std::string_view dialog);

// Close sound, then the window goes.
void closeDialog(Runtime& rt, std::string_view dialog);

} // namespace oravix
