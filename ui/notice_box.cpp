// What a start with arguments has to say when no console started it: a
// refusal in NoticeBox, the usage in the larger UsageWindow, which scrolls.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kNoticeFrame = messageBoxFrame(window::NoticeBox, "    信息提示框 版本：V0401");
constexpr DialogFrameRow kUsageFrame = textWindowFrame(window::UsageWindow, "    命令行用法  版本：V0401", "命令行用法");

struct NoticeBox {
    Host& host;
    std::string text;
    const DialogFrameRow& row = text.find('\n') == std::string::npos ? kNoticeFrame : kUsageFrame;
    std::string_view name = row.window;

    WindowDesc describe() {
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
