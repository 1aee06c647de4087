#pragma once
// This process's side of orders between copies: its arguments, a copy started
// apart from a script, and the console that started it.
#include <string>
#include <string_view>
#include <vector>

namespace oravix::win32 {

std::vector<std::string> commandLineArguments();
// This program again, with nothing of this process: no console, no handles, its
// own process group (and out of a job that lets it go).
bool startDetachedCopy(const std::vector<std::string>& args);
bool printToParentConsole(std::string_view text);

} // namespace oravix::win32
