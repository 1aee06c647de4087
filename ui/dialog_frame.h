#pragma once
// The skin that every secondary window wears, and the two operations they share.
#include <string_view>

#include "runtime/runtime.h"
#include "ui/controls.h"

namespace oravix {

// The frame's bottom-right button: its pictures and its caption.
struct DialogButton {
    std::string_view set;
    std::string_view caption;
};
inline constexpr DialogButton kConfirmButton{"btn_ok", "确定(&E)"};
inline constexpr DialogButton kCloseButton{"btn_dlgclose", "关闭(&C)"};
inline constexpr DialogButton kNoButton{"btn_no", "否(&N)"};
inline constexpr DialogButton kCancelButton{"btn_cancel", "取消(&C)"};

// A window's frame, in window coordinates. Each window holds its own, made by
// one of the three shapes below.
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
    DialogButton ok;
    bool okInGroup = false;         // else it sits in the frame box
};

// Sizes 187 x 143, 300 x 200 and 200 x 121 (or larger by `wider` and `taller`); the frames of one size differ only in their texts.
constexpr DialogFrameRow modeSelectFrame(std::string_view window, std::string_view caption,
                                         std::string_view groupCaption) {
    return {window, 187, 143, "外形框7", {2, 2, 184, 139}, {3, 3, 182, 20}, caption, 3, 3, 163, 3,
            "分组框4", {10, 30, 169, 103}, groupCaption, 104, 107, kConfirmButton, true};
}
constexpr DialogFrameRow textWindowFrame(std::string_view window, std::string_view caption,
                                         std::string_view groupCaption) {
    return {window, 300, 200, "外形框7", {1, 1, 298, 198}, {2, 2, 296, 20}, caption, 2, 2, 277, 2,
            "分组框4", {9, 29, 283, 139}, groupCaption, 230, 172, kCloseButton, false};
}
constexpr DialogFrameRow messageBoxFrame(std::string_view window, std::string_view caption,
                                         DialogButton ok = kConfirmButton, int wider = 0, int taller = 0) {
    return {window, 200 + wider, 121 + taller, "外形框1", {2, 2, 196 + wider, 117 + taller}, {2, 2, 195 + wider, 20},
            caption, 5, 2, 175 + wider, 2, "分组框1", {8, 22, 184 + wider, 70 + taller}, "", 132 + wider, 95 + taller,
            ok, false};
}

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
