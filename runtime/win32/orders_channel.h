#pragma once
// Orders between copies: a named pipe of this user in this session. The system,
// not the sender, says who is at the other end; both ends check it.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/caller.h"
#include "runtime/win32/handles.h"

namespace oravix::win32 {

// What the system says of a process through one of its handles.
ProcessFacts factsOf(HANDLE token, std::uint32_t session);
ProcessFacts ownFacts();

// Serves the pipe on a thread of its own; each order runs on the thread that
// made the server (through a message window of its own) and its answer goes back.
class OrdersServer {
public:
    using Handler = std::function<std::string(std::string_view)>;
    explicit OrdersServer(Handler handler);
    OrdersServer(const OrdersServer&) = delete;
    OrdersServer& operator=(const OrdersServer&) = delete;
    ~OrdersServer();

private:
    static DWORD WINAPI threadMain(void* self);
    static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    void listen();
    void serveClient(HANDLE pipe, HANDLE io);
    bool wait(HANDLE pipe, OVERLAPPED& ov, DWORD ms, DWORD& bytes, DWORD& error);
    std::string answerOnUiThread(std::string_view order);
    void serve();  // on the UI thread

    Handler handler_;
    ProcessFacts self_;
    HWND window_ = nullptr;
    Handle stop_;
    Handle thread_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    std::optional<std::string> pending_;  // an order waiting for the UI thread
    std::string reply_;
    bool stopping_ = false;
};

// The running copy's answer to text, within timeoutMs; waits for a copy that is
// starting. Nothing when none answered, or the answer came from a process that
// is not of this user in this session.
std::optional<std::string> sendOrders(std::string_view text, int timeoutMs);

} // namespace oravix::win32
