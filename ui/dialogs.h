#pragma once
// The secondary windows. Each opens modally, built afresh, and returns once it is closed.
#include <string>

#include "ui/host.h"

namespace oravix {

void openAlreadyRunningBox(Host& host);
void openExitHelperWindow(Host& host);
void openModeSelectDialog(Host& host);
void openHelpWindow(Host& host);
void openAboutAuthorWindow(Host& host);
void openSoftwareNotesWindow(Host& host);
void openReminderBox(Host& host);
void openInfoBox(Host& host);
// A refusal or the usage of the command line, when no console is there to print it.
void openNoticeBox(Host& host, std::string text);
// A yes/no question in the program's own box; true only for 是. Lines end in "\r\n".
bool askYesNo(Host& host, std::string question);
// Asks whether the power action is to happen now; true only for 是.
bool openPowerConfirmBox(Host& host, PowerCode code);

// The power action at once, forced, once the user has said 是.
void requestPowerActionNow(Host& host, PowerCode code);

} // namespace oravix
