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
#include "runtime/runtime.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/wakeup.h"

namespace oravix::win32 {

// What the system says of a process through one of its handles.
ProcessFacts factsOf(HANDLE token, std::uint32_t session);
ProcessFacts ownFacts();

// Serves the pipe on the thread that made it, step by step as its one event says a
// step ended (the program's loops wait on it, see wakeup.h). Several instances, so
// one caller never keeps the others out; each step but the wait for a caller has its
// deadline, and a caller that has not written its order at once loses its turn.
// While another program holds the pipe's name the server tries again each second.
class OrdersServer final : private Waker {
public:
    using Handler = std::function<std::string(std::string_view)>;
    using Held = std::function<void(bool)>;
    OrdersServer(Handler handler, Held held);
    OrdersServer(const OrdersServer&) = delete;
    OrdersServer& operator=(const OrdersServer&) = delete;
    ~OrdersServer();

    static constexpr int kInstances = 4;

private:
    enum class Step { Connect, Read, Write, Linger, Rest };
    struct Instance {
        Handle pipe;
        OVERLAPPED ov{};
        Step step = Step::Connect;
        bool pending = false;   // the step's I/O is under way
        ULONGLONG due = 0;      // the step's deadline; 0 while waiting for a caller
        char buffer[kMostLineBytes + 1]{};
        char rest[16]{};
        std::string reply;
    };
    static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    HANDLE event() const override;
    void advance() override;
    void systemLoop(bool running) override;
    void makePipes();
    void pump();
    bool run(Instance& in, Step next);
    bool start(Instance& in, Step s, DWORD& error, DWORD& bytes);
    std::optional<Step> after(Instance& in, DWORD error, DWORD bytes);
    Step hangUp(Instance& in);
    void cancel(Instance& in);
    void expire();
    void schedule();

    Handler handler_;
    Held held_;
    ProcessFacts self_;
    HWND window_ = nullptr;
    Handle io_;                 // the one event of every instance's steps
    Instance instances_[kInstances];
    bool toldLost_ = false;     // held_ heard that it is not
    ULONGLONG retryAt_ = 0;     // when to try for the name again
    bool busy_ = false;         // an order is being carried out: a nested loop must not serve another
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The running copy's answer to text, within timeoutMs; waits for a copy that is
// starting. The copy is the process that holds the single-instance object named
// holderObject; an answer from any other server of the pipe's name is not taken.
CopyReply sendOrders(std::string_view text, int timeoutMs, std::string_view holderObject);

} // namespace oravix::win32
