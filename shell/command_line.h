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

struct Orders {
    std::optional<PowerOrder> power;
    // "/shutdown /after downloader.exe", "/restart /idle render.exe 10 /cpu 3", "/standby /net 5 /kbps 20".
    std::optional<WatchOrder> watch;
    bool cancel = false;
    bool hide = false;
    bool usage = false;  // "/?"
    bool any() const { return power || watch || cancel || hide || usage; }
};

// A refusal, in the words the program shows.
struct BadArguments {
    std::string why;
};

std::variant<Orders, BadArguments> parseCommandLine(const std::vector<std::string>& args);

// The usage text of "/?", in Chinese; its first line also answers bad arguments.
std::string usageText();
std::string usageLine();

// An order travels to the running copy as one line of text. Decoding checks
// again what parsing checked: the bytes may come from anywhere.
std::string encodeOrders(const Orders& orders);
std::optional<Orders> decodeOrders(std::string_view text);

// The exit codes of a start with orders.
enum class OrderAnswer : int { Done = 0, Refused = 1, NoAnswer = 2, NothingWaiting = 3 };

// The pages' rules for an order, judged without any window: nothing when accepted.
std::optional<Refusal> judgeOrder(const PowerOrder& order, const DateTime& now);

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
