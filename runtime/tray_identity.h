#pragma once
// Which identity a notification-area icon goes by. Its fixed GUID lets the shell keep the
// user's "show this icon" choice across updates; the shell ties that GUID to the path of the
// program that first used it and refuses it to a copy elsewhere, which then goes by the id
// tied to its window. Platform-free, so the fallback is tested natively.
#include <functional>
#include <optional>

namespace oravix {

enum class TrayIdentity { Guid, WindowId };

// One call of the shell under an identity: true when it took it.
using TrayCall = std::function<bool(TrayIdentity)>;

// Shows the icon: adds it, or (the shell still has it) modifies it, under the identity it had
// before (none: its GUID if offered), falling back from the GUID to the window's id when the
// shell refuses both. What the shell took, which every later call must name; nullopt if nothing.
std::optional<TrayIdentity> placeTrayIcon(std::optional<TrayIdentity> had, bool offerGuid, const TrayCall& add,
                                          const TrayCall& modify);

} // namespace oravix
