#pragma once
// The secondary windows. Each opens modally, built afresh, and returns once it is closed.
#include <string>
#include <string_view>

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
inline constexpr std::string_view kExitQuestion = "当前有任务在等待\r\n执行，退出将取消它。\r\n继续吗？";
// While something is armed, asks whether it may be dropped: its words, then the
// question. True with nothing armed, or for 是; false while another question is open.
bool mayDropArmed(Host& host, std::string_view question);
// Asks whether the power action is to happen now; true only for 是.
bool openPowerConfirmBox(Host& host, PowerCode code);

// The power action at once, forced, once the user has said 是.
void requestPowerActionNow(Host& host, PowerCode code);

} // namespace oravix
