#pragma once
// The secondary windows. Each opens modally, built afresh, and returns once it is closed.
#include "ui/host.h"

namespace oravix {

void openAlreadyRunningBox(Host& host);
void openExitHelperWindow(Host& host);

} // namespace oravix
