#pragma once
// The program's one thread waits for its messages and for the orders pipe together.
// Its own loops wait on the pipe's event; while a loop of the system's runs (a message
// box, a menu, the file dialog, a drag), which waits on messages alone, a short timer
// looks in on the event for it.
#include <windows.h>

#include <functional>
#include <vector>

namespace oravix::win32 {

// Work that is announced by an event rather than by a message.
class Waker {
public:
    // Signalled when there is work; null while none can come.
    virtual HANDLE event() const = 0;
    // Does what there is to do; a call from within itself does nothing.
    virtual void advance() = 0;
    // Whether a loop of the system's runs on this thread now.
    virtual void systemLoop(bool running) = 0;

protected:
    ~Waker() = default;
};

void setWaker(Waker* w);    // one at a time
void clearWaker(Waker* w);  // if it is w

// The process handles of a watched job, waited on with the messages: ended runs once
// one of them is signalled, and they are forgotten then (they stay signalled).
inline constexpr std::size_t kMostEndWaits = 60;
void setEndWaits(std::vector<HANDLE> handles, std::function<void()> ended);

enum class Woke { Look, Object, Failed };
// Until a message came since the queue was last looked at (with queued: until one is
// there at all) or object is signalled; the waker's work is done meanwhile. Look: look
// in the queue now. Failed only with an object (without one, it waits for a message).
Woke waitForMessage(HANDLE object = nullptr, bool queued = false);

// The next message, or false after waiting for one. A message the system fails to
// deliver (Wine fails a huge one so) is not taken, and the wait after it wakes only
// for what comes next: it cannot spin a loop.
bool takeMessage(MSG& m);

// Around a call that may run a loop of the system's.
class SystemLoop {
public:
    explicit SystemLoop(bool enters = true);
    ~SystemLoop();
    SystemLoop(const SystemLoop&) = delete;
    SystemLoop& operator=(const SystemLoop&) = delete;

private:
    bool enters_;
};

// Around a loop of ours opened from within a system loop's guard: ours waits on the
// event itself, so nothing looks in on it meanwhile.
class OwnLoop {
public:
    OwnLoop();
    ~OwnLoop();
    OwnLoop(const OwnLoop&) = delete;
    OwnLoop& operator=(const OwnLoop&) = delete;

private:
    int outer_;
};

// A press or a key: handling it may enter a loop of the system's (a drag, a scroll
// bar held, an edit box's menu), so it is dispatched under a SystemLoop.
bool mayEnterSystemLoop(const MSG& m);

} // namespace oravix::win32
