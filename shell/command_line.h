#pragma once
// Orders from a script or a shortcut: what oravix.exe's arguments ask for.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/refusal.h"
#include "engine/work_watch.h"
#include "runtime/datetime.h"
#include "runtime/runtime.h"

namespace oravix {

// "/shutdown 23:30" arms the first page; "/restart +0:05:00" or "+5" the countdown.
struct PowerOrder {
    PowerCode code = PowerCode::Shutdown;
    bool countdown = false;
    int hour = 0, minute = 0, second = 0;  // a clock time, or the countdown's length
};

// "/cancel": whatever is armed is dropped.
struct CancelOrder {};

// The one thing a start asks to be done, if any: a power order, a watch
// ("/shutdown /after downloader.exe", "/restart /idle render.exe 10 /cpu 3",
// "/standby /net 5 /kbps 20") or a cancel. One at a time.
using Order = std::variant<std::monostate, PowerOrder, WatchOrder, CancelOrder>;

struct Orders {
    Order order;
    bool hide = false;
    bool usage = false;  // "/?"
    bool acts() const { return !std::holds_alternative<std::monostate>(order); }
};

// A refusal, in the words the program shows.
struct BadArguments {
    std::string why;
};

// The one grammar of orders: a start's arguments, and what reaches the running copy.
std::variant<Orders, BadArguments> parseCommandLine(const std::vector<std::string>& args);

// The usage text of "/?", in Chinese; its first line also answers bad arguments.
std::string usageText();
std::string usageLine();

// Orders travel to the running copy as the sender's arguments on one line of
// printable ASCII, blank between them; an argument with a blank, a byte past
// ASCII or a leading '~' goes as '~' and its bytes in hex. "/hide" goes once.
std::string encodeOrders(const std::vector<std::string>& args);
// The arguments again, parsed as a start's are: the bytes may come from anywhere.
std::variant<Orders, BadArguments> decodeOrders(std::string_view line);

// The exit codes of a start with orders.
enum class OrderAnswer : int { Done = 0, Refused = 1, NoAnswer = 2, NothingWaiting = 3 };

// The sender's answer at once, by the rules the running copy arms by: a clock
// time already past, a program not running. Nothing when it may be handed over.
std::optional<std::string> refuseAtOnce(const Order& order, Runtime& rt);

// "没有等待执行的任务": a cancel found nothing armed.
std::string nothingWaitingText();
// "没有正在运行的 Oravix 应答。"
std::string noAnswerText();
// The channel's name is held by a program that is not the running copy: nothing was handed over.
std::string notTheCopyText();

// The running copy's answer: the exit code and the line the sender prints.
struct Answer {
    OrderAnswer code = OrderAnswer::Done;
    std::string line;
    bool operator==(const Answer&) const = default;
};
// A refused order: exit code 1 and the refusal's words.
Answer refusedAnswer(Refusal refusal);
std::string encodeAnswer(const Answer& answer);
std::optional<Answer> decodeAnswer(std::string_view text);

} // namespace oravix
