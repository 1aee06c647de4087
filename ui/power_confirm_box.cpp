// PowerConfirmBox: one yes/no question, before a power action that the user
// asked for now or before dropping what is armed. 否 is the default.
#include <algorithm>

#include "engine/power_rows.h"
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr std::string_view kYesButton = "图形按钮3";
constexpr std::string_view kCaption = "    操作确认框 版本：V0401";
// The text's place in the usual box: three lines of ten Chinese characters.
constexpr int kTextWidth = 125;
constexpr int kTextTop = 38;
constexpr int kLineHeight = 16;
constexpr int kGroupBottom = 92;  // of the content group, in window coordinates

// The text's width in the box's face, 宋体 9 pt, with room to spare: 12 pixels a
// Chinese character, 7 an ASCII one (6 in 宋体, more in a face that stands in for
// it), and the edit box's margins.
int lineWidth(std::string_view line) {
    int width = 8;
    for (const char ch : line) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) width += 7;
        else if (byte >= 0xC0) width += 12;
    }
    return width;
}

struct PowerConfirmBox {
    Host& host;
    std::string question;
    bool yes = false;
    // Its bottom-right button answers 否; a question longer than the usual three
    // short lines grows the box to the right and downwards.
    DialogFrameRow row = frameFor(question);

    static DialogFrameRow frameFor(std::string_view text) {
        int lines = 1, widest = 0;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find("\r\n", from)) != std::string_view::npos; from = end + 2, ++lines)
            widest = std::max(widest, lineWidth(text.substr(from, end - from)));
        widest = std::max(widest, lineWidth(text.substr(from)));
        const int wider = std::max(0, widest - kTextWidth);
        const int taller = std::max(0, kTextTop + lines * kLineHeight + 6 - kGroupBottom);
        return messageBoxFrame(window::PowerConfirmBox, kCaption, kNoButton, wider, taller);
    }

    WindowDesc describe() {
        Runtime& rt = host.runtime();
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this, &rt] {
            placeBesideMainWindow(rt, window::PowerConfirmBox);
            rt.playSound("open.wav");
        };
        ControlList c;
        // Left of 否, in the frame box as 否 is.
        const int wider = row.width - 200;
        auto& yesButton = c.add(ControlKind::PictureButton, kYesButton, row.frameBox,
                                {66 + wider - row.frame.left, row.okTop - row.frame.top, 60, 20}, "是(&Y)");
        yesButton.pictures = pictureSet("btn_yes");
        yesButton.onClick = [this, &rt] {
            yes = true;
            closeDialog(rt, window::PowerConfirmBox);
        };
        // Two lines fill the usual place; three grow it up and down about the same middle, more downwards.
        int lines = 1;
        for (std::size_t at = question.find("\r\n"); at != std::string::npos; at = question.find("\r\n", at + 2)) ++lines;
        const int height = std::max(36, lines * kLineHeight + 2);
        addMessageText(c, row, {59, std::max(kTextTop, 45 - (height - 36) / 2), kTextWidth + wider, height}, question);
        addWarningPicture(c, row);
        const auto no = [&rt] { closeDialog(rt, window::PowerConfirmBox); };
        addDialogFrame(c, row, no, no);
        w.controls = c.take();
        return w;
    }
};

} // namespace

bool askYesNo(Host& host, std::string question) {
    PowerConfirmBox box{host, std::move(question)};
    host.runtime().loadModal(box.describe());
    return box.yes;
}

bool mayDropArmed(Host& host, std::string_view question) {
    std::string words = armedWords(host.engine().cancellable());
    if (words.empty()) return true;
    // One question at a time: the one open is answered first.
    if (host.runtime().windowExists(window::PowerConfirmBox)) return false;
    // Each armed thing on its own line, then the question.
    for (std::size_t at = words.find("，"); at != std::string::npos; at = words.find("，", at))
        words.replace(at, std::string_view("，").size(), "\r\n");
    return askYesNo(host, words + "\r\n" + std::string(question));
}

bool openPowerConfirmBox(Host& host, PowerCode code) {
    return askYesNo(host, std::string(powerRow(code).question));
}

void requestPowerActionNow(Host& host, PowerCode code) {
    Runtime& rt = host.runtime();
    // Asked from the notification area, the box may already be open.
    if (rt.windowExists(window::PowerConfirmBox)) return;
    // What this machine cannot do is said before it is asked.
    if (const auto refusal = host.engine().refusePowerHere(code)) {
        rt.messageBox(refusalWords(*refusal));
        return;
    }
    if (!openPowerConfirmBox(host, code)) return;
    // The program may have been ended while the question was open.
    if (!rt.windowExists(kMainWindow)) return;
    host.engine().performPowerAction(code, true);
}

} // namespace oravix
