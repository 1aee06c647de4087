#include "runtime/win32/orders_channel.h"

#include <sddl.h>

#include <algorithm>

#include "runtime/win32/text.h"
#include "runtime/win32/window_class.h"

namespace oravix::win32 {
namespace {

constexpr DWORD kReplyBytes = 1024;
// A caller gets this long for each step; one that stalls loses its turn, not ours.
constexpr UINT kStepMs = 2000;
// After a failed wait for a caller, before the next.
constexpr UINT kRestMs = 50;
// How often the event is looked at while a loop of the system's runs.
constexpr UINT kPollMs = 150;
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT_PTR kPollTimer = 2;

std::wstring sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring out(text);
    LocalFree(text);
    return out;
}

template <class T>
std::optional<std::string> tokenPart(HANDLE token, TOKEN_INFORMATION_CLASS what, std::string& buffer) {
    DWORD size = 0;
    GetTokenInformation(token, what, nullptr, 0, &size);
    if (size == 0) return std::nullopt;
    buffer.assign(size, '\0');
    if (!GetTokenInformation(token, what, buffer.data(), size, &size)) return std::nullopt;
    return buffer;
}

std::uint32_t sessionOf(DWORD pid) {
    DWORD session = 0;
    return ProcessIdToSessionId(pid, &session) ? session : 0xFFFFFFFF;
}

const std::wstring& pipeName() {
    // One pipe per user and session: another user's copy is not even found.
    static const std::wstring name = [] {
        const ProcessFacts self = ownFacts();
        return L"\\\\.\\pipe\\Oravix.orders." + widen(self.user) + L"." + std::to_wstring(self.session);
    }();
    return name;
}

// Only this user, and nothing of a lower integrity level, may open the pipe.
struct PipeSecurity {
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    PSECURITY_DESCRIPTOR sd = nullptr;
    PipeSecurity() {
        const ProcessFacts self = ownFacts();
        const std::wstring dacl = L"D:P(A;;GA;;;" + widen(self.user) + L")";
        const std::wstring label = L"S:(ML;;NWNR;;;S-1-16-" + std::to_wstring(self.integrity) + L")";
        // Systems without integrity levels (Wine before it had them) take the DACL alone;
        // the server still checks each caller's level itself.
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW((dacl + label).c_str(), SDDL_REVISION_1, &sd, nullptr))
            ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl.c_str(), SDDL_REVISION_1, &sd, nullptr);
        sa.lpSecurityDescriptor = sd;
    }
    ~PipeSecurity() {
        if (sd) LocalFree(sd);
    }
    PipeSecurity(const PipeSecurity&) = delete;
    PipeSecurity& operator=(const PipeSecurity&) = delete;
};

ProcessFacts factsOfProcess(DWORD pid, ULONG session) {
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    HANDLE token = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &token)) return {};
    Handle owned(token);
    return factsOf(token, session);
}

// The caller as the system knows it: its process and session from the pipe,
// its user and level from the token it connected with (or its process's).
ProcessFacts callerFacts(HANDLE pipe) {
    ULONG pid = 0, session = 0;
    if (!GetNamedPipeClientProcessId(pipe, &pid) || pid == 0) return {};
    if (!GetNamedPipeClientSessionId(pipe, &session)) session = sessionOf(pid);
    if (ImpersonateNamedPipeClient(pipe)) {
        HANDLE token = nullptr;
        const bool opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
        RevertToSelf();
        if (opened) {
            Handle owned(token);
            return factsOf(token, session);
        }
    }
    return factsOfProcess(pid, session);
}

ProcessFacts serverFacts(HANDLE pipe) {
    ULONG pid = 0, session = 0;
    if (!GetNamedPipeServerProcessId(pipe, &pid) || pid == 0) return {};
    if (!GetNamedPipeServerSessionId(pipe, &session)) session = sessionOf(pid);
    return factsOfProcess(pid, session);
}

} // namespace

ProcessFacts factsOf(HANDLE token, std::uint32_t session) {
    ProcessFacts f;
    std::string buffer;
    if (!tokenPart<TOKEN_USER>(token, TokenUser, buffer)) return f;
    f.user = narrow(sidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid));
    // Without a label (older systems) a token counts as medium, as Windows treats it.
    f.integrity = SECURITY_MANDATORY_MEDIUM_RID;
    if (tokenPart<TOKEN_MANDATORY_LABEL>(token, TokenIntegrityLevel, buffer)) {
        PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
        if (IsValidSid(sid) && *GetSidSubAuthorityCount(sid) > 0)
            f.integrity = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
    }
    f.named = !f.user.empty();
    f.session = session;
    return f;
}

ProcessFacts ownFacts() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    Handle owned(token);
    return factsOf(token, sessionOf(GetCurrentProcessId()));
}

// ---- the server ------------------------------------------------------------

OrdersServer::OrdersServer(Handler handler) : handler_(std::move(handler)), self_(ownFacts()) {
    static const wchar_t* kClass = L"Oravix.Orders";
    static const bool registered = registerClass({.name = kClass, .proc = windowProc, .instance = GetModuleHandleW(nullptr)});
    if (!registered || !self_.named) return;
    // Its timers keep the steps' deadlines, also while a loop of the system's runs.
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    attachRecord(window_, this);
    PipeSecurity security;
    if (!security.sd) return;
    // The first instance: a pipe of this name made earlier by anyone else is not ours to serve.
    HANDLE made = CreateNamedPipeW(pipeName().c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                   kReplyBytes, kMostOrderBytes + 1, 0, &security.sa);
    if (made == INVALID_HANDLE_VALUE) {
        OutputDebugStringW((L"Oravix: no orders pipe, error " + std::to_wstring(GetLastError()) + L"\n").c_str());
        return;
    }
    pipe_.reset(made);
    io_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!io_) return;
    setWaker(this);
    run(Step::Connect);
}

OrdersServer::~OrdersServer() {
    clearWaker(this);
    *alive_ = false;  // an order's handler that ended the server returns to nothing
    if (window_) {
        KillTimer(window_, kStepTimer);
        KillTimer(window_, kPollTimer);
        detachRecord(window_);
        DestroyWindow(window_);
    }
    if (pending_) {
        // The system writes into ov_ and the buffers until the step is called off.
        CancelIoEx(pipe_.get(), &ov_);
        DWORD bytes = 0;
        GetOverlappedResult(pipe_.get(), &ov_, &bytes, TRUE);
    }
}

LRESULT CALLBACK OrdersServer::windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        if (auto* self = attachedRecord<OrdersServer>(h)) {
            if (wp == kStepTimer) self->expire();
            // Anyone may post this: it only looks whether a step ended.
            else if (wp == kPollTimer && WaitForSingleObject(self->io_.get(), 0) == WAIT_OBJECT_0) self->advance();
        }
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

HANDLE OrdersServer::event() const { return pending_ && !busy_ ? io_.get() : nullptr; }

void OrdersServer::systemLoop(bool running) {
    if (!window_ || !io_) return;
    if (running) SetTimer(window_, kPollTimer, kPollMs, nullptr);
    else KillTimer(window_, kPollTimer);
}

void OrdersServer::arm(UINT ms) {
    due_ = GetTickCount64() + ms;
    SetTimer(window_, kStepTimer, ms, nullptr);
}

void OrdersServer::disarm() { KillTimer(window_, kStepTimer); }

void OrdersServer::advance() {
    if (busy_ || !pending_) return;
    DWORD bytes = 0, error = ERROR_SUCCESS;
    if (!GetOverlappedResult(pipe_.get(), &ov_, &bytes, FALSE)) {
        error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) return;
    }
    pending_ = false;
    disarm();
    if (const auto next = after(error, bytes)) run(*next);
}

void OrdersServer::expire() {
    // A WM_TIMER posted by anyone, or early, decides nothing.
    if (busy_ || GetTickCount64() + 100 < due_) return;
    disarm();
    if (step_ == Step::Rest) return run(Step::Connect);
    if (!pending_) return;
    if (HasOverlappedIoCompleted(&ov_)) return advance();
    CancelIoEx(pipe_.get(), &ov_);
    DWORD bytes = 0;
    GetOverlappedResult(pipe_.get(), &ov_, &bytes, TRUE);
    pending_ = false;
    run(hangUp());
}

// Steps that end at once are followed at once; one under way is taken up when its event says it ended.
void OrdersServer::run(Step next) {
    for (;;) {
        DWORD error = ERROR_SUCCESS, bytes = 0;
        if (!start(next, error, bytes)) return;
        const auto then = after(error, bytes);
        if (!then) return;
        next = *then;
    }
}

// True when the step ended at once, with its error and bytes.
bool OrdersServer::start(Step s, DWORD& error, DWORD& bytes) {
    step_ = s;
    if (s == Step::Rest) {
        arm(kRestMs);
        return false;
    }
    ov_ = OVERLAPPED{};
    ov_.hEvent = io_.get();
    ResetEvent(io_.get());
    BOOL done = FALSE;
    switch (s) {
    case Step::Connect: done = ConnectNamedPipe(pipe_.get(), &ov_); break;
    // At most one byte more than an order may hold: anything longer is cut off and refused unread.
    case Step::Read: done = ReadFile(pipe_.get(), buffer_, sizeof buffer_, nullptr, &ov_); break;
    case Step::Write:
        done = WriteFile(pipe_.get(), reply_.data(), static_cast<DWORD>(std::min<std::size_t>(reply_.size(), kReplyBytes)),
                         nullptr, &ov_);
        break;
    // A disconnect now would drop the answer unread: wait for the caller to close its end.
    case Step::Linger: done = ReadFile(pipe_.get(), rest_, sizeof rest_, nullptr, &ov_); break;
    case Step::Rest: break;
    }
    if (!done) {
        error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            pending_ = true;
            if (s != Step::Connect) arm(kStepMs);  // waiting for a caller has no end
            return false;
        }
        if (s == Step::Connect && error == ERROR_PIPE_CONNECTED) error = ERROR_SUCCESS;
        if (error != ERROR_MORE_DATA) return true;
    }
    bytes = static_cast<DWORD>(ov_.InternalHigh);
    return true;
}

OrdersServer::Step OrdersServer::hangUp() {
    DisconnectNamedPipe(pipe_.get());
    return Step::Connect;
}

// The step after the one that ended; none when the server ended meanwhile.
std::optional<OrdersServer::Step> OrdersServer::after(DWORD error, DWORD bytes) {
    switch (step_) {
    case Step::Connect:
        if (error == ERROR_SUCCESS) return Step::Read;
        DisconnectNamedPipe(pipe_.get());
        return Step::Rest;  // listen again shortly: a fault that lasts must not spin
    case Step::Read: {
        // Read first: the system lets us ask who it is only then.
        const bool cutOff = error == ERROR_MORE_DATA || bytes > kMostOrderBytes;
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) return hangUp();
        if (judgeCaller(callerFacts(pipe_.get()), self_) != CallerVerdict::Accept) return hangUp();
        const auto order = orderPayload(std::string_view(buffer_, std::min<DWORD>(bytes, kMostOrderBytes + 1)), cutOff);
        if (!order) return hangUp();
        // The handler runs here, on the program's thread; a loop it opens finds the server busy.
        const std::shared_ptr<bool> alive = alive_;
        const Handler handler = handler_;
        busy_ = true;
        std::string reply = handler(*order);
        if (!*alive) return std::nullopt;
        busy_ = false;
        reply_ = std::move(reply);
        if (reply_.empty()) return hangUp();
        return Step::Write;
    }
    case Step::Write: return error == ERROR_SUCCESS ? Step::Linger : hangUp();
    case Step::Linger: return hangUp();
    case Step::Rest: return Step::Connect;
    }
    return hangUp();
}

// ---- the sender --------------------------------------------------------------

std::optional<std::string> sendOrders(std::string_view text, int timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
    const auto left = [&] {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? DWORD{0} : static_cast<DWORD>(deadline - now);
    };
    HANDLE opened = INVALID_HANDLE_VALUE;
    // A copy that is starting has no pipe yet, and one that serves another has it busy: wait for either.
    for (;;) {
        opened = CreateFileW(pipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (opened != INVALID_HANDLE_VALUE) break;
        const DWORD error = GetLastError();
        if (left() == 0) return std::nullopt;
        if (error == ERROR_PIPE_BUSY) {
            if (!WaitNamedPipeW(pipeName().c_str(), std::min<DWORD>(left(), 500))) Sleep(std::min<DWORD>(left(), 20));
        } else {
            Sleep(std::min<DWORD>(left(), 50));
        }
    }
    Handle pipe(opened);
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr);
    // Whoever made a pipe of this name first is at the other end: it must be this user, here,
    // and not below the user's ordinary level (a copy run as administrator may order the
    // ordinary one; a sandboxed squatter may not answer for it).
    ProcessFacts self = ownFacts();
    self.integrity = std::min<std::uint32_t>(self.integrity, SECURITY_MANDATORY_MEDIUM_RID);
    if (judgeCaller(serverFacts(pipe.get()), self) != CallerVerdict::Accept) return std::nullopt;

    Handle io(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!io) return std::nullopt;
    const auto finish = [&](OVERLAPPED& ov, BOOL started, DWORD& bytes) {
        if (started) return GetOverlappedResult(pipe.get(), &ov, &bytes, FALSE) != FALSE;
        if (GetLastError() != ERROR_IO_PENDING) return false;
        if (WaitForSingleObject(io.get(), left()) != WAIT_OBJECT_0) {
            CancelIoEx(pipe.get(), &ov);
            GetOverlappedResult(pipe.get(), &ov, &bytes, TRUE);
            return false;
        }
        return GetOverlappedResult(pipe.get(), &ov, &bytes, FALSE) != FALSE;
    };
    OVERLAPPED ov{};
    ov.hEvent = io.get();
    DWORD bytes = 0;
    if (!finish(ov, WriteFile(pipe.get(), text.data(), static_cast<DWORD>(text.size()), nullptr, &ov), bytes))
        return std::nullopt;
    std::string reply(kReplyBytes, '\0');
    ov = OVERLAPPED{};
    ov.hEvent = io.get();
    ResetEvent(io.get());
    if (!finish(ov, ReadFile(pipe.get(), reply.data(), kReplyBytes, nullptr, &ov), bytes)) return std::nullopt;
    reply.resize(bytes);
    return reply;
}

} // namespace oravix::win32
