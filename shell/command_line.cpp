#include "shell/command_line.h"

#include <cctype>

#include "engine/power_rows.h"

namespace oravix {
namespace {

// The longest countdown the fields hold: 99:59:59.
constexpr long kMostSeconds = 99L * 3600 + 59 * 60 + 59;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ASCII digits only, one to `most` of them: full-width digits and signs are not numbers here.
std::optional<long> number(std::string_view s, std::size_t most) {
    if (s.empty() || s.size() > most) return std::nullopt;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = s.find(sep, at);
        parts.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// "HH:MM", "HH:MM:SS", "+H:MM:SS" or "+MINUTES". Range checks of a clock time
// are the first page's own ("错误"), made when it is armed.
std::optional<PowerOrder> timeOf(PowerCode code, std::string_view text) {
    PowerOrder order{code};
    if (!text.empty() && text.front() == '+') {
        order.countdown = true;
        const auto parts = split(text.substr(1), ':');
        long total = 0;
        if (parts.size() == 1) {
            const auto minutes = number(parts[0], 4);
            if (!minutes) return std::nullopt;
            total = *minutes * 60;
        } else if (parts.size() == 3) {
            const auto h = number(parts[0], 2), m = number(parts[1], 2), s = number(parts[2], 2);
            if (!h || !m || !s || *m > 59 || *s > 59) return std::nullopt;
            total = *h * 3600 + *m * 60 + *s;
        } else {
            return std::nullopt;
        }
        if (total > kMostSeconds) return std::nullopt;
        order.hour = static_cast<int>(total / 3600);
        order.minute = static_cast<int>(total % 3600 / 60);
        order.second = static_cast<int>(total % 60);
        return order;
    }
    const auto parts = split(text, ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto h = number(parts[0], 2), m = number(parts[1], 2);
    const auto s = parts.size() == 3 ? number(parts[2], 2) : std::optional<long>(0);
    if (!h || !m || !s) return std::nullopt;
    order.hour = static_cast<int>(*h);
    order.minute = static_cast<int>(*m);
    order.second = static_cast<int>(*s);
    return order;
}

} // namespace

std::string usageLine() {
    std::string line = "用法：oravix.exe [";
    for (const PowerRow& row : kPowerRows) {
        if (&row != &kPowerRows[0]) line += "|";
        line += "/" + std::string(row.word);
    }
    return line + " 时间] [/cancel] [/hide] [/?]";
}

std::string usageText() {
    std::string text = usageLine() + "\r\n";
    // Their words line up with those of /cancel and the rest below.
    for (const PowerRow& row : kPowerRows)
        text += "  /" + std::string(row.word) + " 时间" + std::string(11 - row.word.size(), ' ') +
                std::string(row.shortAction) + "\r\n";
    return text +
           "    时间为 HH:MM 或 HH:MM:SS：在今天的这一时刻执行；\r\n"
           "    时间为 +H:MM:SS 或 +分钟数：倒计时结束时执行。\r\n"
           "  /cancel          取消已设置的任务\r\n"
           "  /hide            启动时不显示主窗口，只在通知区域显示图标\r\n"
           "  /?               显示本说明\r\n"
           "程序已在运行时，命令交给正在运行的程序执行。\r\n"
           "没有程序在运行时，在后台启动一个只显示图标的程序来执行命令。\r\n"
           "退出代码：0 已执行，1 被拒绝，2 正在运行的程序没有应答，3 没有等待执行的任务。\r\n"
           "注意：关机、重启和注销是强制的，未保存的工作会丢失。";
}

std::variant<Orders, BadArguments> parseCommandLine(const std::vector<std::string>& args) {
    Orders orders;
    const BadArguments bad{usageLine()};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || (arg.front() != '/' && arg.front() != '-')) return bad;
        const std::string name = lower(arg.substr(1));
        if (name == "?") {
            orders.usage = true;
        } else if (name == "hide") {
            orders.hide = true;
        } else if (name == "cancel") {
            if (orders.cancel || orders.power) return bad;  // one thing to do at a time
            orders.cancel = true;
        } else {
            const PowerRow* action = findPowerRow(std::string_view(name));
            if (!action || orders.cancel || orders.power || i + 1 >= args.size()) return bad;
            orders.power = timeOf(action->code, args[++i]);
            if (!orders.power) return bad;
        }
    }
    return orders;
}

std::string encodeOrders(const Orders& o) {
    std::string text = "oravix-orders 1";
    if (o.power) {
        text += " power " + std::to_string(static_cast<int>(o.power->code)) + (o.power->countdown ? " + " : " @ ") +
                std::to_string(o.power->hour) + " " + std::to_string(o.power->minute) + " " +
                std::to_string(o.power->second);
    }
    if (o.cancel) text += " cancel";
    if (o.hide) text += " hide";
    return text;
}

std::optional<Orders> decodeOrders(std::string_view text) {
    const auto words = split(text, ' ');
    if (words.size() < 2 || words[0] != "oravix-orders" || words[1] != "1") return std::nullopt;
    Orders o;
    for (std::size_t i = 2; i < words.size(); ++i) {
        // One thing to do at a time, as on the command line.
        if (words[i] == "cancel" && !o.cancel && !o.power) {
            o.cancel = true;
        } else if (words[i] == "hide" && !o.hide) {
            o.hide = true;
        } else if (words[i] == "power" && !o.power && !o.cancel && i + 5 < words.size()) {
            const auto code = number(words[i + 1], 1), h = number(words[i + 3], 2), m = number(words[i + 4], 2),
                       s = number(words[i + 5], 2);
            const PowerRow* action = code ? findPowerRow(*code) : nullptr;
            if (!action || !h || !m || !s || (words[i + 2] != "+" && words[i + 2] != "@")) return std::nullopt;
            const bool countdown = words[i + 2] == "+";
            // A countdown holds what its fields hold, at most 99:59:59; a clock
            // time's hours and minutes are the page's to refuse ("错误").
            if (countdown && (*m > 59 || *s > 59)) return std::nullopt;
            o.power = PowerOrder{action->code, countdown, static_cast<int>(*h),
                                 static_cast<int>(*m), static_cast<int>(*s)};
            i += 5;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

std::optional<Refusal> judgeOrder(const PowerOrder& order, const DateTime& now) {
    if (order.countdown) return refuseCountdown(std::int64_t{order.hour} * 3600 + order.minute * 60 + order.second);
    return refuseTarget(ClockTarget{order.hour, order.minute, order.second}, now);
}

std::string nothingWaitingText() { return "没有等待执行的任务"; }
std::string noAnswerText() { return "没有正在运行的 Oravix 应答。"; }

Answer refusedAnswer(Refusal refusal) { return {OrderAnswer::Refused, std::string(refusalWords(refusal))}; }

std::string encodeAnswer(const Answer& answer) {
    return std::to_string(static_cast<int>(answer.code)) + " " + answer.line;
}

std::optional<Answer> decodeAnswer(std::string_view text) {
    if (text.size() < 2 || text[1] != ' ' || text[0] < '0' || text[0] > '3') return std::nullopt;
    const auto code = static_cast<OrderAnswer>(text[0] - '0');
    // A copy that never answered has no answer to give.
    if (code == OrderAnswer::NoAnswer) return std::nullopt;
    return Answer{code, std::string(text.substr(2))};
}

} // namespace oravix
