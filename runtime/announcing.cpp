#include "runtime/announcing.h"

#include <algorithm>

#include "runtime/runtime.h"

namespace oravix {

std::string hotKeyText(const HotKey& k) {
    std::string s;
    if (k.ctrl) s += "Ctrl+";
    if (k.alt) s += "Alt+";
    if (k.shift) s += "Shift+";
    s += k.key;
    return s;
}

bool AnnounceGate::ask(const std::string& key, std::int64_t nowMs) {
    auto [it, fresh] = entries_.try_emplace(key);
    Entry& e = it->second;
    if (fresh || nowMs - e.lastMs >= kGapMs - kEarlyMs) {
        e.lastMs = nowMs;
        e.waiting = false;
        return true;
    }
    if (!e.waiting) e.order = ++asked_;
    e.waiting = true;
    return false;
}

std::vector<std::string> AnnounceGate::due(std::int64_t nowMs) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (auto& [key, e] : entries_)
        if (e.waiting && nowMs - e.lastMs >= kGapMs) {
            e.waiting = false;
            e.lastMs = nowMs;
            out.emplace_back(e.order, key);
        }
    std::sort(out.begin(), out.end());
    std::vector<std::string> keys;
    for (auto& [order, key] : out) keys.push_back(std::move(key));
    return keys;
}

std::optional<std::int64_t> AnnounceGate::nextDue() const {
    std::optional<std::int64_t> next;
    for (const auto& [key, e] : entries_)
        if (e.waiting && (!next || e.lastMs + kGapMs < *next)) next = e.lastMs + kGapMs;
    return next;
}

void AnnounceGate::forget(const std::string& keyPrefix) {
    for (auto it = entries_.lower_bound(keyPrefix); it != entries_.end() && it->first.starts_with(keyPrefix);)
        it = entries_.erase(it);
}

} // namespace oravix
