#include "runtime/win32/wakeup.h"

#include <utility>

namespace oravix::win32 {
namespace {
Waker* waker = nullptr;
int systemLoops = 0;  // open on this thread now, outside any loop of ours within them
std::vector<HANDLE> endWaits;
std::function<void()> ended;
} // namespace

void setEndWaits(std::vector<HANDLE> handles, std::function<void()> whenEnded) {
    if (handles.size() > kMostEndWaits) handles.clear();
    endWaits = std::move(handles);
    ended = endWaits.empty() ? nullptr : std::move(whenEnded);
}

void setWaker(Waker* w) {
    waker = w;
    if (w && systemLoops > 0) w->systemLoop(true);
}

void clearWaker(Waker* w) {
    if (waker == w) waker = nullptr;
}

Woke waitForMessage(HANDLE object, bool queued) {
    Waker* const w = waker;
    HANDLE handles[kMostEndWaits + 2];
    DWORD n = 0;
    if (object) handles[n++] = object;
    const DWORD firstEnd = n;
    for (HANDLE h : endWaits) handles[n++] = h;
    const DWORD ends = n - firstEnd;
    const HANDLE work = w ? w->event() : nullptr;
    if (work) handles[n++] = work;
    const DWORD r = MsgWaitForMultipleObjectsEx(n, handles, INFINITE, QS_ALLINPUT, queued ? MWMO_INPUTAVAILABLE : 0);
    if (object && r == WAIT_OBJECT_0) return Woke::Object;
    if (ends && r >= WAIT_OBJECT_0 + firstEnd && r < WAIT_OBJECT_0 + firstEnd + ends) {
        // Once: the watch reads its job now and says what to wait on next.
        const auto run = std::exchange(ended, nullptr);
        endWaits.clear();
        if (run) run();
        return Woke::Look;
    }
    if (work && r == WAIT_OBJECT_0 + n - 1) {
        w->advance();
        return Woke::Look;  // the order's work may have queued messages
    }
    if (r == WAIT_OBJECT_0 + n) return Woke::Look;
    if (object) return Woke::Failed;
    // The wait failed. Messages may be queued already (WaitMessage waits for new ones):
    // a look first, and the wait after a look that found nothing.
    if (!queued) WaitMessage();
    return Woke::Look;
}

bool takeMessage(MSG& m) {
    // After a message the wait comes first, and ends at once while more are queued:
    // under Wine a look that finds nothing also looks at the display's events and
    // yields the processor, a second trip on each tick. After a look that found
    // nothing, as before: look, then wait for what comes next.
    static bool taken = false;
    if (taken) waitForMessage(nullptr, true);
    taken = PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE;
    if (!taken) waitForMessage();
    return taken;
}

SystemLoop::SystemLoop(bool enters) : enters_(enters) {
    if (enters_ && systemLoops++ == 0 && waker) waker->systemLoop(true);
}

SystemLoop::~SystemLoop() {
    if (enters_ && --systemLoops == 0 && waker) waker->systemLoop(false);
}

OwnLoop::OwnLoop() : outer_(std::exchange(systemLoops, 0)) {
    if (outer_ > 0 && waker) waker->systemLoop(false);
}

OwnLoop::~OwnLoop() {
    systemLoops = outer_;
    if (outer_ > 0 && waker) waker->systemLoop(true);
}

bool mayEnterSystemLoop(const MSG& m) {
    const UINT k = m.message;
    return (k >= WM_KEYFIRST && k <= WM_KEYLAST) || (k > WM_MOUSEMOVE && k <= WM_MOUSELAST && k != WM_MOUSEWHEEL && k != WM_MOUSEHWHEEL) ||
           (k > WM_NCMOUSEMOVE && k <= WM_NCXBUTTONDBLCLK);
}

} // namespace oravix::win32
