#include "runtime/win32/orders_channel.h"

#include <sddl.h>

#include <algorithm>

#include "runtime/win32/text.h"
#include "runtime/win32/window_class.h"

namespace oravix::win32 {
namespace {

constexpr UINT kServeMessage = WM_APP + 1;
constexpr DWORD kReplyBytes = 1024;
// A caller gets this long for each step; one that stalls loses its turn, not ours.
constexpr DWORD kStepMs = 2000;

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
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    attachRecord(window_, this);
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (stop_) thread_.reset(CreateThread(nullptr, 0, threadMain, this, 0, nullptr));
}

OrdersServer::~OrdersServer() {
    {
        AcquireSRWLockExclusive(&lock_);
        stopping_ = true;
        ReleaseSRWLockExclusive(&lock_);
    }
    if (thread_) {
        SetEvent(stop_.get());
        // The thread may be handing us an order: take it (unanswered) while waiting.
        HANDLE t = thread_.get();
        while (MsgWaitForMultipleObjects(1, &t, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG m;
            PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    if (window_) DestroyWindow(window_);
}

DWORD WINAPI OrdersServer::threadMain(void* self) {
    static_cast<OrdersServer*>(self)->listen();
    return 0;
}

LRESULT CALLBACK OrdersServer::windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Anyone may send this message; it only runs an order the pipe thread holds.
    if (msg == kServeMessage) {
        if (auto* self = attachedRecord<OrdersServer>(h)) self->serve();
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

void OrdersServer::serve() {
    AcquireSRWLockExclusive(&lock_);
    std::optional<std::string> order = std::exchange(pending_, std::nullopt);
    const bool stopping = stopping_;
    ReleaseSRWLockExclusive(&lock_);
    if (!order || stopping) return;
    std::string reply = handler_(*order);
    AcquireSRWLockExclusive(&lock_);
    reply_ = std::move(reply);
    ReleaseSRWLockExclusive(&lock_);
}

std::string OrdersServer::answerOnUiThread(std::string_view order) {
    AcquireSRWLockExclusive(&lock_);
    pending_ = std::string(order);
    reply_.clear();
    ReleaseSRWLockExclusive(&lock_);
    SendMessageW(window_, kServeMessage, 0, 0);
    AcquireSRWLockExclusive(&lock_);
    pending_.reset();
    std::string reply = std::move(reply_);
    ReleaseSRWLockExclusive(&lock_);
    return reply;
}

bool OrdersServer::wait(HANDLE pipe, OVERLAPPED& ov, DWORD ms, DWORD& bytes, DWORD& error) {
    const HANDLE events[] = {stop_.get(), ov.hEvent};
    const DWORD r = WaitForMultipleObjects(2, events, FALSE, ms);
    if (r != WAIT_OBJECT_0 + 1) {
        CancelIoEx(pipe, &ov);
        GetOverlappedResult(pipe, &ov, &bytes, TRUE);
        error = r == WAIT_OBJECT_0 ? ERROR_OPERATION_ABORTED : WAIT_TIMEOUT;
        return false;
    }
    const bool done = GetOverlappedResult(pipe, &ov, &bytes, FALSE) != FALSE;
    error = done ? ERROR_SUCCESS : GetLastError();
    return done;
}

void OrdersServer::listen() {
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
    Handle pipe(made);
    Handle io(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!io) return;
    for (;;) {
        OVERLAPPED ov{};
        ov.hEvent = io.get();
        ResetEvent(io.get());
        if (!ConnectNamedPipe(pipe.get(), &ov)) {
            DWORD bytes = 0, error = GetLastError();
            if (error == ERROR_IO_PENDING && !wait(pipe.get(), ov, INFINITE, bytes, error) &&
                error == ERROR_OPERATION_ABORTED)
                return;
            if (error != ERROR_SUCCESS && error != ERROR_PIPE_CONNECTED && error != ERROR_IO_PENDING) {
                DisconnectNamedPipe(pipe.get());
                if (WaitForSingleObject(stop_.get(), 50) == WAIT_OBJECT_0) return;
                continue;
            }
        }
        serveClient(pipe.get(), io.get());
        DisconnectNamedPipe(pipe.get());
        if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return;
    }
}

void OrdersServer::serveClient(HANDLE pipe, HANDLE io) {
    // Read first (the system lets us ask who it is only then), at most one byte
    // more than an order may hold: anything longer is cut off and refused unread.
    char buffer[kMostOrderBytes + 1];
    OVERLAPPED ov{};
    ov.hEvent = io;
    ResetEvent(io);
    DWORD bytes = 0, error = ERROR_SUCCESS;
    if (!ReadFile(pipe, buffer, sizeof buffer, &bytes, &ov)) {
        error = GetLastError();
        if (error == ERROR_IO_PENDING) wait(pipe, ov, kStepMs, bytes, error);
    } else {
        GetOverlappedResult(pipe, &ov, &bytes, FALSE);
    }
    const bool cutOff = error == ERROR_MORE_DATA || bytes > kMostOrderBytes;
    if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) return;
    if (judgeCaller(callerFacts(pipe), self_) != CallerVerdict::Accept) return;
    const auto order = orderPayload(std::string_view(buffer, std::min<DWORD>(bytes, kMostOrderBytes + 1)), cutOff);
    if (!order) return;
    const std::string reply = answerOnUiThread(*order);
    if (reply.empty()) return;
    ResetEvent(io);
    if (!WriteFile(pipe, reply.data(), static_cast<DWORD>(std::min<std::size_t>(reply.size(), kReplyBytes)), nullptr, &ov)) {
        if (GetLastError() != ERROR_IO_PENDING || !wait(pipe, ov, kStepMs, bytes, error)) return;
    }
    // A disconnect now would drop the answer unread: wait for the caller to close its end.
    ResetEvent(io);
    char rest[16];
    if (!ReadFile(pipe, rest, sizeof rest, &bytes, &ov) && GetLastError() == ERROR_IO_PENDING)
        wait(pipe, ov, kStepMs, bytes, error);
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
