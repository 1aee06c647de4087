#include "runtime/headless/headless_programs.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "runtime/headless/headless_runtime.h"

namespace oravix {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::logic_error(what); }

} // namespace

std::uint32_t HeadlessPrograms::start(std::string file, std::string title, std::optional<std::uint32_t> pid) {
    const std::uint32_t number = pid.value_or(nextPid_);
    for (const Program& p : programs_)
        if (p.alive && p.pid == number) fail("pid " + std::to_string(number) + " is in use");
    nextPid_ = std::max(nextPid_, number + 4);
    Program p;
    p.pid = number;
    p.file = std::move(file);
    p.title = std::move(title);
    p.startedUs = ++systemUs_;
    programs_.push_back(std::move(p));
    return number;
}

std::uint32_t HeadlessPrograms::startChild(std::uint32_t parent, std::string file, std::optional<std::uint32_t> pid) {
    const std::uint32_t number = start(std::move(file), "", pid);
    programs_.back().parent = parent;
    return number;
}

HeadlessPrograms::Program& HeadlessPrograms::running(std::uint32_t pid) {
    for (Program& p : programs_)
        if (p.alive && p.pid == pid) return p;
    fail("no program runs as pid " + std::to_string(pid));
}

void HeadlessPrograms::end(std::uint32_t pid) {
    Program& p = running(pid);
    p.alive = false;
    p.endedUs = ++systemUs_;
}
void HeadlessPrograms::burn(std::uint32_t pid, std::int64_t cpuUs) { running(pid).cpuUs += cpuUs; }
void HeadlessPrograms::readWrite(std::uint32_t pid, std::uint64_t bytes) { running(pid).ioBytes += bytes; }
void HeadlessPrograms::deny(std::uint32_t pid) { running(pid).watchable = false; }

std::vector<RunningProgram> HeadlessPrograms::list() const {
    std::vector<RunningProgram> found;
    for (const Program& p : programs_)
        if (p.alive) found.push_back(RunningProgram{p.pid, p.file, p.title, p.watchable});
    return found;
}

ProgramWatch HeadlessPrograms::open(std::uint32_t pid) {
    for (std::size_t i = 0; i < programs_.size(); ++i) {
        const Program& p = programs_[i];
        if (!p.alive || p.pid != pid) continue;
        if (!p.watchable) return {ProgramWatch::Outcome::Denied, 0, {}};
        const NativeHandle h = nextHandle_++;
        watches_[h] = i;
        return {ProgramWatch::Outcome::Opened, h, p.file};
    }
    return {};
}

std::optional<ProgramSample> HeadlessPrograms::sample(NativeHandle watch) const {
    const auto it = watches_.find(watch);
    if (it == watches_.end()) fail("sampled a watch that is not open");
    const Program& p = programs_[it->second];
    if (handlesBlind_ && seemingCpuUs_) {
        const std::int64_t seeming = *std::exchange(seemingCpuUs_, std::nullopt);
        return ProgramSample{p.alive, seeming, 0, p.startedUs, p.endedUs, true};
    }
    return ProgramSample{p.alive, handlesBlind_ ? 0 : p.cpuUs, handlesBlind_ ? 0 : p.ioBytes, p.startedUs, p.endedUs,
                         !handlesBlind_};
}

std::vector<ProcessEntry> HeadlessPrograms::processList() {
    ++listReads_;
    std::vector<ProcessEntry> found;
    for (const Program& p : programs_)
        if (p.alive) found.push_back(ProcessEntry{p.pid, p.parent, p.startedUs, p.cpuUs, p.ioBytes});
    return found;
}

void HeadlessPrograms::close(NativeHandle watch) {
    if (watches_.erase(watch) == 0) fail("closed a watch that is not open");
}

std::optional<std::uint64_t> HeadlessPrograms::networkBytes() const {
    if (!netReadable_) return std::nullopt;
    return bytes_;
}

// ---- folders and files --------------------------------------------------------

void HeadlessFiles::folder(const std::string& path) { nodes_[path].folder = true; }

void HeadlessFiles::write(const std::string& path, std::uint64_t bytes, std::int64_t writtenUs) {
    Node& n = nodes_[path];
    n.bytes = bytes;
    n.writtenUs = writtenUs;
}

void HeadlessFiles::remove(const std::string& path) {
    const std::string inside = path + "\\";
    std::erase_if(nodes_, [&](const auto& kv) { return kv.first == path || kv.first.starts_with(inside); });
}

PathRead HeadlessFiles::read(std::string_view path) {
    ++reads_;
    const auto at = nodes_.find(path);
    if (at == nodes_.end()) return {};
    if (at->second.denied) return {PathRead::Outcome::Unreadable, at->second.folder, {}};
    const std::size_t slash = path.rfind('\\');
    if (!at->second.folder)
        return {PathRead::Outcome::Read, false,
                {FileEntry{std::string(path.substr(slash + 1)), false, false, at->second.bytes, at->second.writtenUs}}};
    PathRead r{PathRead::Outcome::Read, true, {}};
    const std::string inside = std::string(path) + "\\";
    for (auto it = nodes_.upper_bound(inside); it != nodes_.end() && it->first.starts_with(inside); ++it) {
        const std::string_view rest = std::string_view(it->first).substr(inside.size());
        if (rest.find('\\') != std::string_view::npos) continue;
        r.entries.push_back(FileEntry{std::string(rest), it->second.folder, false, it->second.bytes, it->second.writtenUs});
    }
    return r;
}

// ---- the runtime's side ---------------------------------------------------

std::vector<RunningProgram> HeadlessRuntime::runningPrograms() { return system_->programs.list(); }
ProgramWatch HeadlessRuntime::openProgramWatch(std::uint32_t pid) { return system_->programs.open(pid); }
std::optional<ProgramSample> HeadlessRuntime::sampleProgram(NativeHandle watch) {
    ++samples_;
    return system_->programs.sample(watch);
}

bool HeadlessRuntime::waitForEnds(const std::vector<NativeHandle>& watches, Handler ended) {
    if (!endWaitsAllowed_) return false;
    endWaits_ = watches;
    ended_ = watches.empty() ? nullptr : std::move(ended);
    return true;
}

void HeadlessRuntime::deliverEnds() {
    if (!ended_) return;
    for (NativeHandle h : endWaits_) {
        const auto s = system_->programs.sample(h);
        if (s && !s->alive) {
            Handler run = std::exchange(ended_, nullptr);
            endWaits_.clear();
            if (run) run();
            return;
        }
    }
}
void HeadlessRuntime::closeProgramWatch(NativeHandle watch) { system_->programs.close(watch); }
std::optional<std::vector<ProcessEntry>> HeadlessRuntime::processList() { return system_->programs.processList(); }
std::optional<std::uint64_t> HeadlessRuntime::networkBytes() { return system_->programs.networkBytes(); }
PathRead HeadlessRuntime::readPath(std::string_view path) { return system_->files.read(path); }

void HeadlessRuntime::keepAwake(bool on) {
    if (on == keepingAwake_) fail(on ? "asked to keep awake twice" : "let sleep while not keeping awake");
    keepingAwake_ = on;
    keepAwakeCalls_.push_back(on);
}

} // namespace oravix
