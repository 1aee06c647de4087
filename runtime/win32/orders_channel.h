#pragma once
// Orders between copies: a named pipe of this user in this session. The system,
// not the sender, says who is at the other end; both ends check it.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/caller.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/wakeup.h"

namespace oravix::win32 {

// What the system says of a process through one of its handles.
ProcessFacts factsOf(HANDLE token, std::uint32_t session);
ProcessFacts ownFacts();

// Serves the pipe on the thread that made it, step by step as its one event says a
// step ended (the program's loops wait on it, see wakeup.h). Each step but the wait
// for a caller has its deadline: a caller that stalls loses its turn, not ours.
class OrdersServer final : private Waker {
public:
    using Handler = std::function<std::string(std::string_view)>;
    explicit OrdersServer(Handler handler);
    OrdersServer(const OrdersServer&) = delete;
    OrdersServer& operator=(const OrdersServer&) = delete;
    ~OrdersServer();

private:
    enum class Step { Connect, Read, Write, Linger, Rest };
    static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    HANDLE event() const override;
    void advance() override;
    void systemLoop(bool running) override;
    void run(Step next);
    bool start(Step s, DWORD& error, DWORD& bytes);
    std::optional<Step> after(DWORD error, DWORD bytes);
    Step hangUp();
    void arm(UINT ms);
    void disarm();
    void expire();

    Handler handler_;
    ProcessFacts self_;
    HWND window_ = nullptr;
    Handle pipe_;
    Handle io_;                 // the one event of the pipe's steps
    OVERLAPPED ov_{};
    Step step_ = Step::Connect;
    bool pending_ = false;      // the step's I/O is under way
    bool busy_ = false;         // steps are being run: a nested loop must not run them too
    ULONGLONG due_ = 0;         // the step's deadline
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    char buffer_[kMostOrderBytes + 1]{};
    char rest_[16]{};
    std::string reply_;
};

// The running copy's answer to text, within timeoutMs; waits for a copy that is
// starting. Nothing when none answered, or the answer came from a process that
// is not of this user in this session.
std::optional<std::string> sendOrders(std::string_view text, int timeoutMs);

} // namespace oravix::win32
