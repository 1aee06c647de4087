#include "runtime/win32/orders_channel.h"

#include <sddl.h>

#include <algorithm>
#include <cstring>

#include "runtime/win32/text.h"
#include "runtime/win32/window_class.h"

namespace oravix::win32 {
namespace {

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

namespace {

constexpr DWORD kReplyBytes = 1024;
// A caller gets this long for each step; one that stalls loses its turn, not ours.
constexpr ULONGLONG kStepMs = 2000;
// A sender writes its order as soon as it is connected: one that says nothing this long is dropped.
constexpr ULONGLONG kFirstWordMs = 500;
// After a failed wait for a caller, before the next.
constexpr ULONGLONG kRestMs = 50;
// How often the pipe's name is tried for while another program holds it.
constexpr ULONGLONG kRetryMs = 1000;
// How often the event is looked at while a loop of the system's runs.
constexpr UINT kPollMs = 150;
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT_PTR kPollTimer = 2;

} // namespace

OrdersServer::OrdersServer(Handler handler, Held held)
    : handler_(std::move(handler)), held_(std::move(held)), self_(ownFacts()) {
    static const wchar_t* kClass = L"Oravix.Orders";
    static const bool registered = registerClass({.name = kClass, .proc = windowProc, .instance = GetModuleHandleW(nullptr)});
    if (!registered || !self_.named) return;
    // Its timer keeps the steps' deadlines, also while a loop of the system's runs.
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    attachRecord(window_, this);
    io_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!io_) return;
    setWaker(this);
    makePipes();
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
    // The system writes into each OVERLAPPED and buffer until its step is called off.
    for (Instance& in : instances_)
        if (in.pending) cancel(in);
}

// The first instance claims the name: a pipe of this name made earlier by anyone else is
// not ours to serve, and a sender would not take its answers. Tried until the name is ours.
void OrdersServer::makePipes() {
    PipeSecurity security;
    if (!security.sd) return;
    // Wine lets a second server make instances of a name that is taken: ask first.
    const bool taken = WaitNamedPipeW(pipeName().c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT;
    for (int i = 0; i < kInstances && !taken; ++i) {
        const DWORD first = i == 0 ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0;
        HANDLE made = CreateNamedPipeW(pipeName().c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | first,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                       kInstances, kReplyBytes, kMostLineBytes + 1, 0, &security.sa);
        if (made == INVALID_HANDLE_VALUE) break;
        instances_[i].pipe.reset(made);
    }
    if (!instances_[0].pipe) {
        for (Instance& in : instances_) in.pipe.reset();
        retryAt_ = GetTickCount64() + kRetryMs;
        schedule();
        if (!toldLost_ && held_) held_(false);
        toldLost_ = true;
        return;
    }
    retryAt_ = 0;
    if (toldLost_ && held_) {
        toldLost_ = false;
        const std::shared_ptr<bool> alive = alive_;
        held_(true);
        if (!*alive) return;
    }
    for (Instance& in : instances_)
        if (in.pipe && !run(in, Step::Connect)) return;
    pump();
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

HANDLE OrdersServer::event() const {
    if (busy_) return nullptr;
    for (const Instance& in : instances_)
        if (in.pending) return io_.get();
    return nullptr;
}

void OrdersServer::systemLoop(bool running) {
    if (!window_ || !io_) return;
    if (running) SetTimer(window_, kPollTimer, kPollMs, nullptr);
    else KillTimer(window_, kPollTimer);
}

// One timer for the nearest deadline of all; none while every instance waits for a caller.
void OrdersServer::schedule() {
    ULONGLONG next = retryAt_;
    for (const Instance& in : instances_)
        if (in.due && (!next || in.due < next)) next = in.due;
    if (!next) {
        KillTimer(window_, kStepTimer);
        return;
    }
    const ULONGLONG now = GetTickCount64();
    SetTimer(window_, kStepTimer, static_cast<UINT>(next > now ? std::min<ULONGLONG>(next - now, kStepMs) : 1), nullptr);
}

void OrdersServer::advance() {
    if (busy_) return;
    pump();
}

// Every instance shares the event, and starting a step resets it: look at all of them
// until a look finds none that ended, so no end goes unseen.
void OrdersServer::pump() {
    for (bool moved = true; moved;) {
        moved = false;
        ResetEvent(io_.get());
        for (Instance& in : instances_) {
            if (!in.pending || !HasOverlappedIoCompleted(&in.ov)) continue;
            DWORD bytes = 0, error = ERROR_SUCCESS;
            if (!GetOverlappedResult(in.pipe.get(), &in.ov, &bytes, FALSE)) {
                error = GetLastError();
                if (error == ERROR_IO_INCOMPLETE) continue;
            }
            in.pending = false;
            in.due = 0;
            moved = true;
            const auto next = after(in, error, bytes);
            if (!next || !run(in, *next)) return;  // the server ended meanwhile
        }
    }
    schedule();
}

void OrdersServer::cancel(Instance& in) {
    CancelIoEx(in.pipe.get(), &in.ov);
    DWORD bytes = 0;
    GetOverlappedResult(in.pipe.get(), &in.ov, &bytes, TRUE);
    in.pending = false;
}

void OrdersServer::expire() {
    if (busy_) return;
    const ULONGLONG now = GetTickCount64();
    // A WM_TIMER posted by anyone, or early, decides nothing.
    if (retryAt_ && now + 50 >= retryAt_) {
        makePipes();
        return;
    }
    for (Instance& in : instances_) {
        if (!in.due || now + 50 < in.due) continue;
        in.due = 0;
        if (in.step == Step::Rest) {
            if (!run(in, Step::Connect)) return;
            continue;
        }
        if (!in.pending || HasOverlappedIoCompleted(&in.ov)) continue;  // the look below takes it
        cancel(in);
        if (!run(in, hangUp(in))) return;
    }
    pump();
}

// Steps that end at once are followed at once; one under way is taken up when the event
// says it ended. False when the server ended meanwhile.
bool OrdersServer::run(Instance& in, Step next) {
    for (;;) {
        DWORD error = ERROR_SUCCESS, bytes = 0;
        if (!start(in, next, error, bytes)) return true;
        const auto then = after(in, error, bytes);
        if (!then) return false;
        next = *then;
    }
}

// True when the step ended at once, with its error and bytes.
bool OrdersServer::start(Instance& in, Step s, DWORD& error, DWORD& bytes) {
    in.step = s;
    if (s == Step::Rest) {
        in.due = GetTickCount64() + kRestMs;
        return false;
    }
    in.ov = OVERLAPPED{};
    in.ov.hEvent = io_.get();
    BOOL done = FALSE;
    switch (s) {
    case Step::Connect: done = ConnectNamedPipe(in.pipe.get(), &in.ov); break;
    // At most one byte more than an order may hold: anything longer is cut off and refused unread.
    case Step::Read: done = ReadFile(in.pipe.get(), in.buffer, sizeof in.buffer, nullptr, &in.ov); break;
    case Step::Write:
        done = WriteFile(in.pipe.get(), in.reply.data(),
                         static_cast<DWORD>(std::min<std::size_t>(in.reply.size(), kReplyBytes)), nullptr, &in.ov);
        break;
    // A disconnect now would drop the answer unread: wait for the caller to close its end.
    case Step::Linger: done = ReadFile(in.pipe.get(), in.rest, sizeof in.rest, nullptr, &in.ov); break;
    case Step::Rest: break;
    }
    if (!done) {
        error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            in.pending = true;
            // Waiting for a caller has no end; its first word comes at once or never.
            in.due = s == Step::Connect ? 0 : GetTickCount64() + (s == Step::Read ? kFirstWordMs : kStepMs);
            return false;
        }
        if (s == Step::Connect && error == ERROR_PIPE_CONNECTED) error = ERROR_SUCCESS;
        if (error != ERROR_MORE_DATA) return true;
    }
    bytes = static_cast<DWORD>(in.ov.InternalHigh);
    return true;
}

OrdersServer::Step OrdersServer::hangUp(Instance& in) {
    DisconnectNamedPipe(in.pipe.get());
    return Step::Connect;
}

// The step after the one that ended; none when the server ended meanwhile.
std::optional<OrdersServer::Step> OrdersServer::after(Instance& in, DWORD error, DWORD bytes) {
    switch (in.step) {
    case Step::Connect:
        if (error == ERROR_SUCCESS) return Step::Read;
        DisconnectNamedPipe(in.pipe.get());
        return Step::Rest;  // listen again shortly: a fault that lasts must not spin
    case Step::Read: {
        // Read first: the system lets us ask who it is only then.
        const bool cutOff = error == ERROR_MORE_DATA || bytes > kMostLineBytes;
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) return hangUp(in);
        if (judgeCaller(callerFacts(in.pipe.get()), self_) != CallerVerdict::Accept) return hangUp(in);
        if (cutOff) return hangUp(in);
        // Its sender has stopped waiting, or will before an answer reaches it: told
        // nothing happened, so nothing does.
        const auto stamped = orderInTime(std::string_view(in.buffer, bytes), static_cast<std::int64_t>(GetTickCount64()));
        const auto order = stamped ? orderPayload(*stamped, false) : std::nullopt;
        if (!order) return hangUp(in);
        // The handler runs here, on the program's thread; a loop it opens finds the server busy.
        const std::shared_ptr<bool> alive = alive_;
        const Handler handler = handler_;
        busy_ = true;
        std::string reply = handler(*order);
        if (!*alive) return std::nullopt;
        busy_ = false;
        in.reply = std::move(reply);
        if (in.reply.empty()) return hangUp(in);
        return Step::Write;
    }
    case Step::Write: return error == ERROR_SUCCESS ? Step::Linger : hangUp(in);
    case Step::Linger: return hangUp(in);
    case Step::Rest: return Step::Connect;
    }
    return hangUp(in);
}

// ---- the sender --------------------------------------------------------------

namespace {

// The process id the running copy wrote into its single-instance object; nothing without one.
std::optional<DWORD> holderOf(std::string_view object) {
    const std::string name(object);
    Handle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
    if (!mapping) return std::nullopt;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!view) return std::nullopt;
    DWORD pid = 0;
    std::memcpy(&pid, view, sizeof pid);
    UnmapViewOfFile(view);
    if (pid == 0) return std::nullopt;
    return pid;
}

} // namespace

CopyReply sendOrders(std::string_view text, int timeoutMs, std::string_view holderObject) {
    // The sender stops waiting here; the copy drops the order if it reads it too late to answer.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
    const auto leftUntil = [](ULONGLONG end) {
        const ULONGLONG now = GetTickCount64();
        return now >= end ? DWORD{0} : static_cast<DWORD>(end - now);
    };
    // Connecting later than this would be for nothing.
    const ULONGLONG lastConnect = deadline - std::min<ULONGLONG>(deadline, kOrderMarginMs);
    // Whoever made a pipe of this name is at the other end: it must be the running copy,
    // the holder of the single-instance object, of this user, here, and not below the
    // user's ordinary level (a copy run as administrator may order the ordinary one).
    ProcessFacts self = ownFacts();
    self.integrity = std::min<std::uint32_t>(self.integrity, SECURITY_MANDATORY_MEDIUM_RID);
    const auto isTheCopy = [&](HANDLE pipe) {
        ULONG serverPid = 0;
        const auto holder = holderOf(holderObject);
        return GetNamedPipeServerProcessId(pipe, &serverPid) && holder && serverPid == *holder &&
               judgeCaller(serverFacts(pipe), self) == CallerVerdict::Accept;
    };
    Handle io(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!io) return {};
    Handle pipe;
    const auto finish = [&](OVERLAPPED& ov, BOOL started, DWORD& bytes, ULONGLONG until) {
        if (started) return GetOverlappedResult(pipe.get(), &ov, &bytes, FALSE) != FALSE;
        if (GetLastError() != ERROR_IO_PENDING) return false;
        if (WaitForSingleObject(io.get(), leftUntil(until)) != WAIT_OBJECT_0) {
            CancelIoEx(pipe.get(), &ov);
            GetOverlappedResult(pipe.get(), &ov, &bytes, TRUE);
            return false;
        }
        return GetOverlappedResult(pipe.get(), &ov, &bytes, FALSE) != FALSE;
    };
    const std::string stamped = stampOrder(text, static_cast<std::int64_t>(deadline));
    OVERLAPPED ov{};
    DWORD bytes = 0;
    bool metOther = false;  // only another server answered: it is told nothing
    // A copy that is starting has no pipe yet, and one that serves others may have every
    // instance busy: wait for either. An instance of another server is left at once, and
    // one that hung up before the order was written is tried again: it never read it.
    for (;;) {
        HANDLE opened = CreateFileW(pipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        const DWORD error = GetLastError();
        if (opened != INVALID_HANDLE_VALUE) {
            pipe.reset(opened);
            if (isTheCopy(opened)) {
                DWORD mode = PIPE_READMODE_MESSAGE;
                SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr);
                ov = OVERLAPPED{};
                ov.hEvent = io.get();
                if (finish(ov, WriteFile(pipe.get(), stamped.data(), static_cast<DWORD>(stamped.size()), nullptr, &ov),
                           bytes, lastConnect))
                    break;
            } else {
                metOther = true;
            }
            pipe.reset();
        }
        const DWORD left = leftUntil(lastConnect);
        if (left == 0) return {metOther ? CopyReply::Kind::NotTheCopy : CopyReply::Kind::NoAnswer, {}};
        if (opened == INVALID_HANDLE_VALUE && error == ERROR_PIPE_BUSY) {
            if (!WaitNamedPipeW(pipeName().c_str(), std::min<DWORD>(left, 500))) Sleep(std::min<DWORD>(leftUntil(lastConnect), 20));
        } else {
            Sleep(std::min<DWORD>(left, 50));
        }
    }
    // The copy answers an order it took in time within the margin; the grace covers the answer's way back.
    std::string reply(kReplyBytes, '\0');
    ov = OVERLAPPED{};
    ov.hEvent = io.get();
    ResetEvent(io.get());
    if (!finish(ov, ReadFile(pipe.get(), reply.data(), kReplyBytes, nullptr, &ov), bytes, deadline + kAnswerGraceMs))
        return {};
    reply.resize(bytes);
    return {CopyReply::Kind::Answered, std::move(reply)};
}

} // namespace oravix::win32
