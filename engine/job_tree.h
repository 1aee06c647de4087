#pragma once
// A watched job is its process tree: the program and what it started, and what
// those started, found in the system's process list by parent id and a later
// start (an id the system gave again names no child of ours). Each is held by a
// handle, so its id is not given again while it is watched; the job ends only
// when every one of them has.
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/runtime.h"

namespace oravix {

// The list is read this often; at once when one of the tree ends; each second for a
// while after the tree changed (a launcher's helpers come and go in a few seconds),
// where a handle tells less than the list (Wine's handles read another process's
// times as 0), or while a member could not be held.
inline constexpr std::int64_t kTreeListMs = 5000;
inline constexpr std::int64_t kTreeChangingMs = 10000;
// Where only the list tells the tree's CPU and I/O (Wine's handles), they may be read with
// it this often rather than each second while the job rests: a reading costs Wine a look at
// every thread of every process.
inline constexpr std::int64_t kTreeBlindListMs = 4000;

class JobTree {
public:
    explicit JobTree(Runtime& rt) : rt_(rt) {}
    ~JobTree() { close(); }
    JobTree(const JobTree&) = delete;
    JobTree& operator=(const JobTree&) = delete;

    // The watch's program, opened and held from now on; its descendants running now
    // are taken in. Nothing when it cannot be read; its sample otherwise.
    std::optional<ProgramSample> open(NativeHandle root, std::uint32_t rootPid, std::int64_t nowMonoMs);
    // Every handle closed.
    void close();
    // Takes over what another holds (one opened for a watch being armed).
    void adopt(JobTree& other);

    struct Reading {
        bool ended = false;        // the whole tree
        bool rootEnded = false;
        std::size_t running = 0;   // still running, the root too
        // Summed over the tree from its opening (a member taken in later counts whole):
        // nothing when one of them could not be read.
        std::optional<std::uint64_t> cpuUs, ioBytes;
        // The counters were read now; false between the list's readings where only it tells them.
        bool counted = true;
        bool sparse = false;  // only the list tells them, and it was read kTreeBlindListMs apart
    };
    // How often CPU and I/O are needed: not at all, to the second, or every kTreeBlindListMs
    // where only the list tells them.
    enum class Counters { None, EachSecond, Sparse };
    // The held handles, and the list when it is due.
    Reading read(std::int64_t nowMonoMs, Counters counters);
    // Those still running that are held, to be waited on.
    std::vector<NativeHandle> liveHandles() const;
    // The runtime waits on the handles and says when one is signalled: between
    // the list's readings they are then read only after a signal.
    void waiting(bool on) { waiting_ = on; }
    void signalled() { signalled_ = true; }

private:
    struct Member {
        std::uint32_t pid = 0;
        NativeHandle handle = 0;  // 0: it could not be held, and is seen in the list alone
        std::int64_t startedUs = 0, endedUs = 0;
        bool ended = false;
        bool readable = true;
        bool handleBlind = false;  // its handle told no times once: the list's alone
        std::int64_t cpuBase = 0, cpu = 0;
        std::uint64_t ioBase = 0, io = 0;
    };
    void readList(std::int64_t nowMonoMs, const std::vector<std::int64_t>& handleCpu);
    // Whether a listed process is one of ours, or a child of one of ours.
    bool isMember(const ProcessEntry& e) const;
    bool childOfMember(const ProcessEntry& e) const;
    void takeIn(const ProcessEntry& e, bool atOpening);
    // What the handle itself read of its CPU time.
    std::int64_t sample(Member& m);

    Runtime& rt_;
    std::vector<Member> members_;
    std::optional<std::int64_t> listedAtMs_;
    bool handlesLag_ = false;  // a handle read less CPU than the list: the list each second
    std::int64_t changingUntilMs_ = 0;
    bool waiting_ = false, signalled_ = false;
};

} // namespace oravix
