// What a start with arguments has to say when no console started it: a
// refusal in NoticeBox, the usage in the larger UsageWindow, which scrolls.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

struct NoticeBox {
    Host& host;
    std::string text;
    std::string_view name = text.find('\n') == std::string::npos ? window::NoticeBox : window::UsageWindow;

    WindowDesc describe() {
        const DialogFrameRow& row = dialogFrameRow(name);
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] {
            placeBesideMainWindow(host.runtime(), name);
            host.runtime().playSound("open.wav");
        };
        ControlList c;
        if (name == window::NoticeBox) {
            addWarningPicture(c, row);
            addMessageText(c, row, {59, 51, 121, 32}, text);
        } else {
            addScrolledText(c, row, {13, 45, 272, 112}, text);
        }
        const auto close = [this] { closeDialog(host.runtime(), name); };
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
