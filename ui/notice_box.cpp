// NoticeBox: what a start with arguments has to say when no console started it:
// a refusal, or the usage, which scrolls.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

struct NoticeBox {
    Host& host;
    std::string text;

    WindowDesc describe() {
        const DialogFrameRow& row = dialogFrameRow(window::NoticeBox);
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] {
            placeBesideMainWindow(host.runtime(), window::NoticeBox);
            host.runtime().playSound("open.wav");
        };
        ControlList c;
        addWarningPicture(c, row);
        if (text.find('\n') == std::string::npos) addMessageText(c, row, {59, 51, 121, 32}, text);
        else addScrolledText(c, row, {58, 28, 132, 62}, text);
        const auto close = [this] { closeDialog(host.runtime(), window::NoticeBox); };
        addDialogFrame(c, row, close, close);
        w.controls = c.take();
        return w;
    }
};

} // namespace

void openNoticeBox(Host& host, std::string text) {
    NoticeBox box{host, std::move(text)};
    host.runtime().loadModal(box.describe());
}

} // namespace oravix
