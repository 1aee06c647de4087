#include "engine/file_walk.h"

#include <algorithm>
#include <cctype>

namespace oravix {
namespace {

bool endsWithText(std::string_view name, std::string_view end) {
    return name.size() > end.size() &&
           std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string joinPath(const std::string& folder, std::string_view name) {
    const char sep = folder.find('\\') == std::string::npos && folder.find('/') != std::string::npos ? '/' : '\\';
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + std::string(name);
    return folder + sep + std::string(name);
}

void count(FilesSeen& seen, const FileEntry& e) {
    if (partialDownloadName(e.name)) ++seen.partial;
    if (!e.folder) seen.bytes += e.bytes;
    seen.newestUs = std::max(seen.newestUs, e.writtenUs);
}

} // namespace

bool partialDownloadName(std::string_view name) {
    for (std::string_view end : {".part", ".crdownload", ".tmp", ".!ut", ".download"})
        if (endsWithText(name, end)) return true;
    return false;
}

FileWalk::Status FileWalk::step(std::size_t entries) {
    std::size_t read = 0;
    if (!started_) {
        const PathRead root = rt_.readPath(path_);
        if (root.outcome == PathRead::Outcome::Gone) return Status::Gone;
        if (root.outcome == PathRead::Outcome::Unreadable) return Status::Unreadable;
        started_ = true;
        walking_ = {};
        toRead_.clear();
        read += root.entries.size() + 1;
        if (!root.folder) {
            for (const FileEntry& e : root.entries) count(walking_, e);
        } else {
            for (const FileEntry& e : root.entries) {
                count(walking_, e);
                if (e.folder && !e.link) toRead_.push_back(joinPath(path_, e.name));
            }
        }
    }
    while (read < entries && !toRead_.empty()) {
        const std::string folder = std::move(toRead_.front());
        toRead_.pop_front();
        // A subfolder gone since its parent was read shows in the sizes; one we may not read is left out.
        const PathRead got = rt_.readPath(folder);
        read += got.entries.size() + 1;
        if (got.outcome != PathRead::Outcome::Read) continue;
        for (const FileEntry& e : got.entries) {
            count(walking_, e);
            if (e.folder && !e.link) toRead_.push_back(joinPath(folder, e.name));
        }
    }
    if (!toRead_.empty()) return Status::Walking;
    seen_ = walking_;
    started_ = false;
    return Status::Walked;
}

} // namespace oravix
