#include "engine/job_tree.h"

#include <algorithm>

namespace oravix {
namespace {

// A handle that reads this much less CPU than the list does not tell the times.
constexpr std::int64_t kLagUs = 50000;
constexpr std::int64_t kTickSlackMs = 500;

bool sameStart(std::int64_t a, std::int64_t b) { return a == 0 || b == 0 || a == b; }

} // namespace

std::optional<ProgramSample> JobTree::open(NativeHandle root, std::uint32_t rootPid, std::int64_t nowMonoMs) {
    close();
    Member m;
    m.pid = rootPid;
    m.handle = root;
    members_.push_back(m);
    const auto s = rt_.sampleProgram(root);
    if (!s) return s;
    Member& first = members_.front();
    first.startedUs = s->startedUs;
    first.cpu = s->cpuUs;
    if (!s->countsTold) handlesLag_ = first.handleBlind = true;
    first.io = s->ioBytes;
    if (s->alive) readList(nowMonoMs, {s->cpuUs});
    // What ran before the watch began is not its work.
    for (Member& each : members_) {
        each.cpuBase = each.cpu;
        each.ioBase = each.io;
    }
    return s;
}

void JobTree::close() {
    for (const Member& m : members_)
        if (m.handle) rt_.closeProgramWatch(m.handle);
    members_.clear();
    listedAtMs_.reset();
    handlesLag_ = false;
    changingUntilMs_ = 0;
    waiting_ = signalled_ = false;
}

std::vector<NativeHandle> JobTree::liveHandles() const {
    std::vector<NativeHandle> held;
    for (const Member& m : members_)
        if (!m.ended && m.handle) held.push_back(m.handle);
    return held;
}

void JobTree::adopt(JobTree& other) {
    close();
    members_ = std::move(other.members_);
    listedAtMs_ = other.listedAtMs_;
    handlesLag_ = other.handlesLag_;
    changingUntilMs_ = other.changingUntilMs_;
    other.members_.clear();
    other.close();
}

std::int64_t JobTree::sample(Member& m) {
    const auto s = rt_.sampleProgram(m.handle);
    m.readable = s.has_value();
    if (!s) return m.cpu;
    // One that told nothing once is read from the list alone: a reading of it that
    // seemed to tell (Wine's own times, a tick apart) would stand for the job's work.
    if (!s->countsTold) handlesLag_ = m.handleBlind = true;
    if (m.startedUs == 0) m.startedUs = s->startedUs;
    if (!m.handleBlind) {
        m.cpu = std::max(m.cpu, s->cpuUs);
        m.io = std::max(m.io, s->ioBytes);
    }
    if (!s->alive) {
        m.ended = true;
        m.endedUs = s->endedUs;
    }
    return s->cpuUs;
}

bool JobTree::isMember(const ProcessEntry& e) const {
    return std::any_of(members_.begin(), members_.end(), [&e](const Member& m) {
        return m.pid == e.pid && (m.startedUs && e.startedUs ? m.startedUs == e.startedUs : !m.ended);
    });
}

bool JobTree::childOfMember(const ProcessEntry& e) const {
    return std::any_of(members_.begin(), members_.end(), [&e](const Member& m) {
        // Started after its parent, and before the parent's end: a process the
        // parent's old number names, or one that claims a parent already gone, is not its work.
        return m.pid == e.parentPid && m.pid != e.pid && e.startedUs > m.startedUs &&
               (!m.ended || m.endedUs == 0 || e.startedUs <= m.endedUs);
    });
}

void JobTree::takeIn(const ProcessEntry& e, bool atOpening) {
    Member m;
    m.pid = e.pid;
    m.startedUs = e.startedUs;
    m.cpu = e.cpuUs;
    m.io = e.ioBytes;
    const ProgramWatch opened = rt_.openProgramWatch(e.pid);
    switch (opened.outcome) {
    case ProgramWatch::Outcome::Gone: m.ended = true; break;
    case ProgramWatch::Outcome::Denied: break;  // seen in the list alone
    case ProgramWatch::Outcome::Opened: {
        const auto s = rt_.sampleProgram(opened.handle);
        if (s && !sameStart(s->startedUs, e.startedUs)) {
            // Ended since the list was read, and its number given again.
            rt_.closeProgramWatch(opened.handle);
            m.ended = true;
            break;
        }
        m.handle = opened.handle;
        sample(m);
        break;
    }
    }
    // Found later, it started since the last reading: all of its work is the job's.
    if (atOpening) {
        m.cpuBase = m.cpu;
        m.ioBase = m.io;
    }
    members_.push_back(m);
}

void JobTree::readList(std::int64_t nowMonoMs, const std::vector<std::int64_t>& handleCpu) {
    const bool atOpening = !listedAtMs_;
    const auto listed = rt_.processList();
    listedAtMs_ = nowMonoMs;
    if (!listed) return;  // the system would not say: nothing is known gone
    const std::vector<ProcessEntry>& list = *listed;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.ended) continue;
        const auto e = std::find_if(list.begin(), list.end(), [&m](const ProcessEntry& p) {
            return p.pid == m.pid && sameStart(p.startedUs, m.startedUs);
        });
        if (e == list.end()) {
            if (!m.handle) m.ended = true;
            continue;
        }
        if (m.handle && i < handleCpu.size() && e->cpuUs > handleCpu[i] + kLagUs) handlesLag_ = true;
        m.cpu = std::max(m.cpu, e->cpuUs);
        m.io = std::max(m.io, e->ioBytes);
        if (!m.handle) m.readable = true;
    }
    // A grandchild may come before its parent in the list: again until nothing is new.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessEntry& e : list) {
            if (isMember(e) || !childOfMember(e)) continue;
            takeIn(e, atOpening);
            grew = true;
            if (!atOpening) changingUntilMs_ = nowMonoMs + kTreeChangingMs;
        }
    }
}

JobTree::Reading JobTree::read(std::int64_t nowMonoMs, Counters wanted) {
    const bool counters = wanted != Counters::None;
    Reading r;
    if (members_.empty()) {
        r.ended = r.rootEnded = true;
        return r;
    }
    const bool unheld = std::any_of(members_.begin(), members_.end(), [](const Member& m) { return !m.ended && !m.handle; });
    // The ticks come a second apart, now and then a little early.
    const auto since = [&](std::int64_t ms) { return nowMonoMs - *listedAtMs_ >= ms - kTickSlackMs; };
    const bool listDue = !listedAtMs_ || since(kTreeListMs) || nowMonoMs < *listedAtMs_ ||
                         nowMonoMs < changingUntilMs_ || unheld ||
                         (counters && handlesLag_ && (wanted == Counters::EachSecond || since(kTreeBlindListMs)));
    // Waited on, the handles need no reading until one is signalled or the list is read.
    const bool sampling = !waiting_ || signalled_ || counters || listDue;
    signalled_ = false;
    bool endedNow = false;
    std::vector<std::int64_t> handleCpu(members_.size(), 0);
    for (std::size_t i = 0; sampling && i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.ended || !m.handle) continue;
        handleCpu[i] = sample(m);
        endedNow = endedNow || m.ended;
    }
    if (endedNow) changingUntilMs_ = nowMonoMs + kTreeChangingMs;
    // One that ended may have started another just before: the list at once, while
    // its number is still held and names it.
    const bool due = listDue || endedNow;
    if (due) readList(nowMonoMs, handleCpu);
    r.counted = due || !handlesLag_;
    r.sparse = handlesLag_ && wanted == Counters::Sparse;

    std::uint64_t cpu = 0, io = 0;
    bool readable = true;
    for (const Member& m : members_) {
        if (!m.ended) {
            ++r.running;
            readable = readable && m.readable;
        }
        cpu += static_cast<std::uint64_t>(std::max<std::int64_t>(m.cpu - m.cpuBase, 0));
        io += m.io >= m.ioBase ? m.io - m.ioBase : 0;
    }
    r.ended = r.running == 0;
    r.rootEnded = members_.front().ended;
    if (readable) {
        r.cpuUs = cpu;
        r.ioBytes = io;
    }
    return r;
}

} // namespace oravix
