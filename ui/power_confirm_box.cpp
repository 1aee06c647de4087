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
// Its bottom-right button answers 否.
constexpr DialogFrameRow kFrame = messageBoxFrame(window::PowerConfirmBox, "    操作确认框 版本：V0401", kNoButton);

struct PowerConfirmBox {
    Host& host;
    std::string question;
    bool yes = false;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        Runtime& rt = host.runtime();
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this, &rt] {
            placeBesideMainWindow(rt, window::PowerConfirmBox);
            rt.playSound("open.wav");
        };
        ControlList c;
        // Left of 否, in the frame box as 否 is.
        auto& yesButton = c.add(ControlKind::PictureButton, kYesButton, row.frameBox,
                                {66 - row.frame.left, row.okTop - row.frame.top, 60, 20}, "是(&Y)");
        yesButton.pictures = pictureSet("btn_yes");
        yesButton.onClick = [this, &rt] {
            yes = true;
            closeDialog(rt, window::PowerConfirmBox);
        };
        // Two lines fill the usual place; more grow it up and down about the same middle.
        int lines = 1;
        for (std::size_t at = question.find("\r\n"); at != std::string::npos; at = question.find("\r\n", at + 2)) ++lines;
        const int height = std::max(36, lines * 16 + 2);
        addMessageText(c, row, {59, 45 - (height - 36) / 2, 125, height}, question);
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

bool openPowerConfirmBox(Host& host, PowerCode code) {
    return askYesNo(host, std::string(powerRow(code).question));
}

void requestPowerActionNow(Host& host, PowerCode code) {
    Runtime& rt = host.runtime();
    // Asked from the notification area, the box may already be open.
    if (rt.windowExists(window::PowerConfirmBox)) return;
    if (!openPowerConfirmBox(host, code)) return;
    // The program may have been ended while the question was open.
    if (!rt.windowExists(kMainWindow)) return;
    host.engine().performPowerAction(code, true);
}

} // namespace oravix
