#pragma once
// Window descriptions, built afresh for each opening.
#include "runtime/desc.h"

namespace oravix {

class App;

WindowDesc mainWindowDesc(App& app);
WindowDesc alreadyRunningBoxDesc(App& app);
WindowDesc exitHelperWindowDesc(App& app);

} // namespace oravix
