// ExitHelperWindow: an exit that goes through a window of its own.
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

void openExitHelperWindow(Host& host) {
    WindowDesc w;
    w.name = std::string(window::ExitHelperWindow);
    w.rect = {50, 50, 380, 250};
    w.borderless = false;
    w.onCreated = [&host] { host.finishExit(); };
    host.runtime().loadModal(w);
}

} // namespace oravix
