#pragma once
// Orders from a script or a shortcut: what oravix.exe's arguments ask for.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/runtime.h"

namespace oravix {

// "/shutdown 23:30" arms the first page; "/restart +0:05:00" or "+5" the countdown.
struct PowerOrder {
    PowerCode code = PowerCode::Shutdown;
    bool countdown = false;
    int hour = 0, minute = 0, second = 0;  // a clock time, or the countdown's length
};

struct Orders {
    std::optional<PowerOrder> power;
    bool cancel = false;
    bool hide = false;
    bool usage = false;  // "/?"
    bool any() const { return power || cancel || hide || usage; }
};

// A refusal, in the words the program shows.
struct BadArguments {
    std::string why;
};

std::variant<Orders, BadArguments> parseCommandLine(const std::vector<std::string>& args);

// The usage text of "/?", in Chinese; its first line also answers bad arguments.
std::string usageText();
std::string usageLine();

// An order travels to the running copy as one line of text, and back as a number.
std::string encodeOrders(const Orders& orders);
std::optional<Orders> decodeOrders(std::string_view text);

enum class OrderAnswer : int { Done = 0, Refused = 1, NoAnswer = 2 };

} // namespace oravix
