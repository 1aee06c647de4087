// Entry of oravix.exe.
#include <windows.h>

#include "runtime/win32/win32_runtime.h"
#include "shell/app.h"

// The runtime is declared first because app refers to it until destroyed.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    oravix::Win32Runtime runtime(instance);
    oravix::App app(runtime);
    return app.run();
}
