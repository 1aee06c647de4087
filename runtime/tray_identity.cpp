#include "runtime/tray_identity.h"

namespace oravix {

std::optional<TrayIdentity> placeTrayIcon(std::optional<TrayIdentity> had, bool offerGuid, const TrayCall& add,
                                          const TrayCall& modify) {
    // Once refused, the GUID stays another path's: a taskbar restart does not change that.
    const bool guid = offerGuid && had != TrayIdentity::WindowId;
    for (TrayIdentity id : {TrayIdentity::Guid, TrayIdentity::WindowId}) {
        if (id == TrayIdentity::Guid && !guid) continue;
        if (add(id) || modify(id)) return id;
    }
    return std::nullopt;
}

} // namespace oravix
