// Windows not written yet: the bare frame, so that their openers can be wired.
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

void openBareFrame(Host& host, std::string_view name) {
    Runtime& rt = host.runtime();
    const DialogFrameRow& row = dialogFrameRow(name);
    WindowDesc w = dialogWindow(row);
    w.onCreated = [&rt, name] {
        rt.playSound("open.wav");
        placeBesideMainWindow(rt, name);
    };
    ControlList c;
    const auto close = [&rt, name] { closeDialog(rt, name); };
    addDialogFrame(c, row, close, close);
    w.controls = c.take();
    rt.loadModal(w);
}

} // namespace

void openModeSelectDialog(Host& host) { openBareFrame(host, window::ModeSelectDialog); }

} // namespace oravix
