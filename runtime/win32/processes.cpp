// Watching for a job's end: the running programs and their windows, a watch on
// one by a handle held from arming, the network's byte counters, and keeping
// the system awake while a moment will come.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <vector>

#include "runtime/win32/handles.h"
#include "runtime/win32/system_dll.h"
#include "runtime/win32/text.h"
#include "runtime/win32/wakeup.h"
#include "runtime/win32/win32_runtime.h"

namespace oravix {
namespace {

// What a watch may do: wait for the end and read the times. Enough to watch an
// elevated program of the same user; another user's is refused.
constexpr DWORD kWatchAccess = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;

// The title of each program's first visible top-level window, as the taskbar would show it.
BOOL CALLBACK collectTitle(HWND h, LPARAM param) {
    auto& titles = *reinterpret_cast<std::map<DWORD, std::wstring>*>(param);
    if (!IsWindowVisible(h) || GetWindow(h, GW_OWNER) || (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return TRUE;
    const int length = GetWindowTextLengthW(h);
    if (length <= 0) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (titles.count(pid)) return TRUE;
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(h, title.data(), length + 1)));
    if (!title.empty()) titles.emplace(pid, std::move(title));
    return TRUE;
}

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::int64_t microseconds(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10);
}

// An entry of the system's process list (NtQuerySystemInformation's
// SystemProcessInformation), as far as its I/O counters.
struct ProcessListEntry {
    ULONG next;
    ULONG threads;
    LARGE_INTEGER workingSetPrivate, faults, cycles, created, user, kernel;
    struct {
        USHORT length, maximum;
        PWSTR buffer;
    } name;
    LONG basePriority;
    HANDLE pid;
    HANDLE parentPid;
    ULONG handles, session;
    ULONG_PTR key;
    SIZE_T peakVirtual, virtualSize;
    ULONG pageFaults;
    SIZE_T peakWorkingSet, workingSet, quota[4], pagefile, peakPagefile, privatePages;
    LARGE_INTEGER readOps, writeOps, otherOps, readBytes, writeBytes, otherBytes;
};

std::int64_t ticksToUs(const LARGE_INTEGER& t) { return t.QuadPart / 10; }

} // namespace

std::vector<RunningProgram> Win32Runtime::runningPrograms() {
    std::map<DWORD, std::wstring> titles;
    EnumWindows(collectTitle, reinterpret_cast<LPARAM>(&titles));
    std::vector<RunningProgram> found;
    const HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (raw == INVALID_HANDLE_VALUE) return found;
    win32::Handle snapshot(raw);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        const DWORD pid = entry.th32ProcessID;
        if (pid == 0) continue;
        win32::Handle probe(OpenProcess(kWatchAccess, FALSE, pid));
        const auto title = titles.find(pid);
        found.push_back(RunningProgram{pid, win32::narrow(entry.szExeFile),
                                       title == titles.end() ? std::string() : win32::narrow(title->second),
                                       static_cast<bool>(probe)});
    }
    return found;
}

std::uint32_t Win32Runtime::processId() { return GetCurrentProcessId(); }

ProgramWatch Win32Runtime::openProgramWatch(std::uint32_t pid) {
    HANDLE h = OpenProcess(kWatchAccess, FALSE, pid);
    if (!h) {
        // No such process is an invalid parameter; one we may not open, a denial.
        return {GetLastError() == ERROR_ACCESS_DENIED ? ProgramWatch::Outcome::Denied : ProgramWatch::Outcome::Gone, 0, {}};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(h, 0, path.data(), &size)) {
            path.resize(size);
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) {
            path.clear();
            break;
        }
        path.resize(path.size() * 2);
    }
    return {ProgramWatch::Outcome::Opened, reinterpret_cast<NativeHandle>(h), win32::narrow(fileNameOf(path))};
}

// Through the handle alone. Wine answers GetProcessTimes and GetProcessIoCounters
// truly only for the asking process: the watch then reads the list, which Wine
// fills from each thread's own times, whoever asks.
std::optional<ProgramSample> Win32Runtime::sampleProgram(NativeHandle watch) {
    const HANDLE h = reinterpret_cast<HANDLE>(watch);
    ProgramSample sample;
    switch (WaitForSingleObject(h, 0)) {
    case WAIT_OBJECT_0: sample.alive = false; break;
    case WAIT_TIMEOUT: sample.alive = true; break;
    default: return std::nullopt;
    }
    // Wine gives the asking process's own times for another's: read between two readings
    // of our own (a tick may pass between them), they are told as none; the list has them.
    const auto ownTimes = [](FILETIME& kernel, FILETIME& user) {
        FILETIME c{}, e{};
        return GetProcessTimes(GetCurrentProcess(), &c, &e, &kernel, &user) != 0;
    };
    FILETIME created{}, ended{}, kernel{}, user{}, kernelBefore{}, userBefore{}, kernelAfter{}, userAfter{};
    const bool before = ownTimes(kernelBefore, userBefore);
    if (!GetProcessTimes(h, &created, &ended, &kernel, &user)) return sample.alive ? std::nullopt : std::optional(sample);
    const bool after = ownTimes(kernelAfter, userAfter);
    sample.cpuUs = microseconds(kernel) + microseconds(user);
    sample.startedUs = microseconds(created);
    const auto within = [](const FILETIME& t, const FILETIME& low, const FILETIME& high) {
        return microseconds(low) <= microseconds(t) && microseconds(t) <= microseconds(high);
    };
    if (GetProcessId(h) != GetCurrentProcessId() && before && after && within(kernel, kernelBefore, kernelAfter) &&
        within(user, userBefore, userAfter)) {
        sample.cpuUs = 0;
        sample.countsTold = false;
    }
    if (!sample.alive) sample.endedUs = microseconds(ended);
    IO_COUNTERS io{};
    if (GetProcessIoCounters(h, &io)) sample.ioBytes = io.ReadTransferCount + io.WriteTransferCount;
    return sample;
}

std::optional<std::vector<ProcessEntry>> Win32Runtime::processList() {
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    constexpr ULONG kProcessList = 5;
    constexpr LONG kTooSmall = static_cast<LONG>(0xC0000004);
    std::vector<ProcessEntry> found;
    if (!query) return std::nullopt;
    static std::vector<unsigned char> buffer(64 * 1024);  // kept: read again every few seconds while watched
    ULONG needed = 0;
    LONG status = 0;
    while ((status = query(kProcessList, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) == kTooSmall &&
           buffer.size() < (64u << 20))
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
    if (status != 0) return std::nullopt;
    for (std::size_t at = 0; at + sizeof(ProcessListEntry) <= buffer.size();) {
        const auto* e = reinterpret_cast<const ProcessListEntry*>(buffer.data() + at);
        const auto pid = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(e->pid));
        if (pid != 0)
            found.push_back(ProcessEntry{pid, static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(e->parentPid)),
                                         ticksToUs(e->created), ticksToUs(e->user) + ticksToUs(e->kernel),
                                         static_cast<std::uint64_t>(e->readBytes.QuadPart + e->writeBytes.QuadPart)});
        if (e->next == 0) break;
        at += e->next;
    }
    return found;
}

void Win32Runtime::closeProgramWatch(NativeHandle watch) { CloseHandle(reinterpret_cast<HANDLE>(watch)); }

bool Win32Runtime::waitForEnds(const std::vector<NativeHandle>& watches, Handler ended) {
    std::vector<HANDLE> handles;
    for (NativeHandle w : watches) handles.push_back(reinterpret_cast<HANDLE>(w));
    const bool waits = handles.size() <= win32::kMostEndWaits;
    win32::setEndWaits(std::move(handles), std::move(ended));
    return waits;
}

std::optional<std::uint64_t> Win32Runtime::networkBytes() {
    // iphlpapi only once something of the network is watched: start-up stays light.
    static auto* getTable = win32::systemFunction<decltype(GetIfTable2)>(L"iphlpapi.dll", "GetIfTable2");
    static auto* freeTable = win32::systemFunction<decltype(FreeMibTable)>(L"iphlpapi.dll", "FreeMibTable");
    if (!getTable || !freeTable) return std::nullopt;
    MIB_IF_TABLE2* table = nullptr;
    if (getTable(&table) != NO_ERROR || !table) return std::nullopt;
    std::uint64_t bytes = 0;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        // A filter's row repeats its adapter's counters: counted once, at the adapter.
        if (row.Type == IF_TYPE_SOFTWARE_LOOPBACK || row.InterfaceAndOperStatusFlags.FilterInterface) continue;
        bytes += row.InOctets + row.OutOctets;
    }
    freeTable(table);
    return bytes;
}

namespace {

std::int64_t fileTimeUs(const FILETIME& t) { return microseconds(t); }

FileEntry entryOf(const WIN32_FIND_DATAW& d) {
    FileEntry e;
    e.name = win32::narrow(d.cFileName);
    e.folder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.link = (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    e.bytes = static_cast<std::uint64_t>(d.nFileSizeHigh) << 32 | d.nFileSizeLow;
    e.writtenUs = fileTimeUs(d.ftLastWriteTime);
    return e;
}

PathRead::Outcome failure(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
                   error == ERROR_BAD_NETPATH || error == ERROR_NOT_READY
               ? PathRead::Outcome::Gone
               : PathRead::Outcome::Unreadable;
}

} // namespace

// One folder's own entries, or the file itself: the watch walks the subfolders a few each second.
PathRead Win32Runtime::readPath(std::string_view path) {
    const std::wstring wide = win32::widen(path);
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &a)) return {failure(GetLastError()), false, {}};
    PathRead r{PathRead::Outcome::Read, (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, {}};
    if (!r.folder) {
        FileEntry e;
        const std::size_t slash = path.find_last_of("\\/");
        e.name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
        e.bytes = static_cast<std::uint64_t>(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
        e.writtenUs = fileTimeUs(a.ftLastWriteTime);
        r.entries.push_back(std::move(e));
        return r;
    }
    std::wstring pattern = wide;
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW d{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return r;  // empty
        return {failure(error), true, {}};
    }
    do {
        if (std::wcscmp(d.cFileName, L".") == 0 || std::wcscmp(d.cFileName, L"..") == 0) continue;
        r.entries.push_back(entryOf(d));
    } while (FindNextFileW(find, &d));
    FindClose(find);
    return r;
}

// The system only: the display may still turn off as the user set it.
void Win32Runtime::keepAwake(bool on) { SetThreadExecutionState(on ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS); }

} // namespace oravix
