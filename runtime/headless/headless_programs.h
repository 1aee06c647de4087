#pragma once
// The programs and the network of a headless system, as tests make them. A
// program keeps its record after it ends, so a handle held on it still finds
// it there, whatever program gets its number next.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace oravix {

class HeadlessPrograms {
public:
    // Its number is the next free one unless given: the system reuses numbers.
    std::uint32_t start(std::string file, std::string title = "", std::optional<std::uint32_t> pid = std::nullopt);
    // Started by the program of that number, running or not (a hostile program may
    // name any parent; the list says what it was told).
    std::uint32_t startChild(std::uint32_t parent, std::string file, std::optional<std::uint32_t> pid = std::nullopt);
    // The running program of that number.
    void end(std::uint32_t pid);
    void burn(std::uint32_t pid, std::int64_t cpuUs);
    void readWrite(std::uint32_t pid, std::uint64_t bytes);
    // As under Wine: a handle reads another process's CPU time and I/O as 0; the list has the times.
    void handlesReadNothing(bool on) { handlesBlind_ = on; }
    // The next reading through a blind handle seems to tell, and gives this (the asker's own time).
    void handleSeemsToTell(std::int64_t cpuUs) { seemingCpuUs_ = cpuUs; }
    // Another user's or elevated: listed, but not to be opened.
    void deny(std::uint32_t pid);
    void transfer(std::uint64_t bytes) { bytes_ += bytes; }
    // As when the interfaces change: the sum may even go down.
    void setNetworkBytes(std::optional<std::uint64_t> bytes) { netReadable_ = bytes.has_value(); bytes_ = bytes.value_or(0); }
    std::size_t openWatches() const { return watches_.size(); }
    // How often the whole list was read.
    std::size_t listReads() const { return listReads_; }

    // What the runtime answers.
    std::vector<RunningProgram> list() const;
    ProgramWatch open(std::uint32_t pid);
    std::optional<ProgramSample> sample(NativeHandle watch) const;
    void close(NativeHandle watch);
    std::vector<ProcessEntry> processList();
    std::optional<std::uint64_t> networkBytes() const;

private:
    struct Program {
        std::uint32_t pid = 0, parent = 0;
        std::string file, title;
        bool alive = true, watchable = true;
        std::int64_t cpuUs = 0;
        std::uint64_t ioBytes = 0;
        std::int64_t startedUs = 0, endedUs = 0;
    };
    Program& running(std::uint32_t pid);

    std::vector<Program> programs_;                  // in the order started, ended ones too
    std::map<NativeHandle, std::size_t> watches_;    // to the index of its program
    NativeHandle nextHandle_ = 0x7000;
    std::uint32_t nextPid_ = 1000;
    std::uint64_t bytes_ = 0;
    bool netReadable_ = true;
    bool handlesBlind_ = false;
    mutable std::optional<std::int64_t> seemingCpuUs_;
    std::size_t listReads_ = 0;
    std::int64_t systemUs_ = 1000;  // the system's clock of starts and ends: each one a step on
};

// Folders and files, by full path with '\\' between the parts.
class HeadlessFiles {
public:
    void folder(const std::string& path);
    // A file made, or its size and last write set.
    void write(const std::string& path, std::uint64_t bytes, std::int64_t writtenUs);
    // A file, or a folder with everything in it.
    void remove(const std::string& path);
    // Another user's: there, but not to be read.
    void deny(const std::string& path) { nodes_.at(path).denied = true; }
    // Folders and files read so far.
    std::size_t reads() const { return reads_; }
    PathRead read(std::string_view path);

private:
    struct Node {
        bool folder = false, denied = false;
        std::uint64_t bytes = 0;
        std::int64_t writtenUs = 0;
    };
    std::map<std::string, Node, std::less<>> nodes_;
    std::size_t reads_ = 0;
};

} // namespace oravix
