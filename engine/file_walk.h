#pragma once
// Files that stop changing: a folder with its subfolders, or one file, walked a
// little each second (the program keeps its one thread and the window never
// stalls), its total size, newest write and partial downloads compared walk by walk.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace oravix {

// The names a download in progress has: never done while one is there.
bool partialDownloadName(std::string_view name);

// What a whole walk found.
struct FilesSeen {
    std::uint64_t bytes = 0;
    std::int64_t newestUs = 0;
    std::size_t partial = 0;  // partial downloads
    bool operator==(const FilesSeen&) const = default;
};

class FileWalk {
public:
    FileWalk(Runtime& rt, std::string path) : rt_(rt), path_(std::move(path)) {}
    enum class Status { Walking, Walked, Gone, Unreadable };
    // On until about `entries` entries are read (at least one folder, each folder
    // whole); Walked once a whole walk is done (its findings in seen()), and the next
    // step begins another.
    Status step(std::size_t entries);
    const FilesSeen& seen() const { return seen_; }

private:
    Runtime& rt_;
    std::string path_;
    std::deque<std::string> toRead_;  // the folders of the walk still to read
    FilesSeen walking_, seen_;
    bool started_ = false;
};

} // namespace oravix
