#pragma once
// What readers are told of changes, the same on every backend: at most one name change
// a second for each control, and one asked for sooner is kept for when its second is up.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace oravix {

class AnnounceGate {
public:
    static constexpr std::int64_t kGapMs = 1000;
    // A second clock's tick that comes a little early on a busy machine is not held back.
    static constexpr std::int64_t kEarlyMs = 250;

    // Whether the control's change goes out now; otherwise it waits, once, for its second.
    bool ask(const std::string& key, std::int64_t nowMs);
    // The waiting ones whose second is up, in the order they were asked for; they go out now.
    std::vector<std::string> due(std::int64_t nowMs);
    // When the next waiting one may go.
    std::optional<std::int64_t> nextDue() const;
    // The control is gone: nothing of it waits.
    void forget(const std::string& keyPrefix);
    // An alert has just named the control: its count starts afresh, so the ticks after an
    // arming between two of them are not each held back to the arming's phase.
    void restart(const std::string& key) { entries_.erase(key); }

private:
    struct Entry {
        std::int64_t lastMs = 0;
        bool waiting = false;
        std::uint64_t order = 0;
    };
    std::map<std::string, Entry> entries_;
    std::uint64_t asked_ = 0;
};

} // namespace oravix
