/*
 * Turns command-line arguments into Orders and carries orders and answers as text between two
 * copies of the program. parseCommandLine walks the arguments once and hands what follows a power
 * word to timeOf or watchOf. encodeOrders writes the raw arguments as one line, and decodeOrders
 * restores them and sends them through parseCommandLine again, so both ends judge by the same
 * code. refuseAtOnce tries a parsed order against this machine, and encodeAnswer and decodeAnswer
 * carry the outcome back. The functions share only constants and keep no state between calls.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

#include "engine/power_plan.h"
#include "engine/power_rows.h"

namespace oravix {
namespace {

// The longest countdown the fields hold: 99:59:59.
constexpr long kMostSeconds = 99L * 3600 + 59 * 60 + 59;

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which bytes past ASCII give where char is
    // signed, hence the unsigned char step.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ASCII digits only, one to `most` of them: full-width digits and signs are not numbers here.
std::optional<long> number(std::string_view s, std::size_t most) {
    // The length cap also rules out overflow: callers here allow at most 7 digits, so the result
    // stays within 9999999 and fits an int.
    if (s.empty() || s.size() > most) return std::nullopt;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Keeps empty parts, so there is one part more than there are separators: "1::2" gives "1", "" and
// "2", and empty text gives one empty part. The parts are views into `s`, which must outlive them.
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
        // Both countdown forms are reduced to seconds and split again below, so "+90" becomes 5400
        // seconds and is stored as 1:30:00.
        long total = 0;
        if (parts.size() == 1) {
            const auto minutes = number(parts[0], 4);
            if (!minutes) return std::nullopt;
            total = *minutes * 60;
        } else if (parts.size() == 3) {
            const auto h = number(parts[0], 2), m = number(parts[1], 2), s = number(parts[2], 2);
            // Minutes and seconds stop at 59 in this form, while a bare count of minutes may go
            // past it.
            if (!h || !m || !s || *m > 59 || *s > 59) return std::nullopt;
            total = *h * 3600 + *m * 60 + *s;
        } else {
            return std::nullopt;
        }
        // The limit is 359999 seconds, so "+5999" still passes as 99:59:00 and "+6000" gives no
        // order.
        if (total > kMostSeconds) return std::nullopt;
        order.hour = static_cast<int>(total / 3600);
        order.minute = static_cast<int>(total % 3600 / 60);
        order.second = static_cast<int>(total % 60);
        return order;
    }
    const auto parts = split(text, ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto h = number(parts[0], 2), m = number(parts[1], 2);
    // Left-out seconds count as 0, so "23:30" becomes 23, 30, 0; seconds that are given but are
    // not a number refuse the whole time.
    const auto s = parts.size() == 3 ? number(parts[2], 2) : std::optional<long>(0);
    if (!h || !m || !s) return std::nullopt;
    order.hour = static_cast<int>(*h);
    order.minute = static_cast<int>(*m);
    order.second = static_cast<int>(*s);
    return order;
}

// The longest program name an order carries: its line to the running copy stays short.
constexpr std::size_t kMostNameBytes = 96;
// A path in any script, sent as hex, still fits the order's 256 bytes.
constexpr std::size_t kMostPathBytes = 112;

// `name` must be in lower case and without its slash, since only `arg` is lowered. The size test
// comes first, so front() is not reached on an empty argument.
bool isSwitch(std::string_view arg, std::string_view name) {
    return arg.size() == name.size() + 1 && (arg.front() == '/' || arg.front() == '-') && lower(arg.substr(1)) == name;
}

// "/after NAME|PID", "/idle NAME|PID [MINUTES] [/cpu N] [/io N]", "/net [MINUTES] [/kbps N]",
// "/files PATH [MINUTES]" after the
// power word at `i`; moves `i` to its last argument. The limits' ranges are the watch's own to
// refuse with its words, judged where it is armed.
std::optional<WatchOrder> watchOf(PowerCode code, const std::vector<std::string>& args, std::size_t& i) {
    WatchOrder order;
    order.power = code;
    // The caller must have checked that an argument follows the one at `i`; this read does not
    // check it.
    const std::string_view how = args[i + 1];
    if (isSwitch(how, "after")) order.kind = WatchKind::ProgramEnd;
    else if (isSwitch(how, "idle")) order.kind = WatchKind::ProgramQuiet;
    else if (isSwitch(how, "net")) order.kind = WatchKind::NetworkQuiet;
    else if (isSwitch(how, "files")) order.kind = WatchKind::FilesQuiet;
    else return std::nullopt;
    i += 1;
    if (order.kind == WatchKind::FilesQuiet) {
        if (i + 1 >= args.size()) return std::nullopt;
        const std::string_view path = args[++i];
        // A leading '/' or '-' is refused so that a switch is not taken for a path that was left
        // out, as in "/files /hide". A path of 112 bytes in hex takes 225 characters with its
        // mark; with "/shutdown /files ", seven digits of minutes and " /hide" the line comes to
        // exactly 256.
        if (path.empty() || path.front() == '/' || path.front() == '-' || path.size() > kMostPathBytes) return std::nullopt;
        order.path = std::string(path);
        // The minutes are optional: anything that is not a number of up to 7 digits stays
        // unconsumed, and parseCommandLine judges it as the next argument.
        if (i + 1 < args.size())
            if (const auto n = number(args[i + 1], 7)) {
                order.minutes = static_cast<int>(*n);
                i += 1;
            }
        return order;
    }
    if (order.kind != WatchKind::NetworkQuiet) {
        if (i + 1 >= args.size()) return std::nullopt;
        const std::string_view target = args[++i];
        if (target.empty() || target.front() == '/' || target.front() == '-' || target.size() > kMostNameBytes)
            return std::nullopt;
        readWatchTarget(target, order);
        // Past this point a program watch has either a process number or a file name.
        if (!order.pid && order.file.empty()) return std::nullopt;
    }
    // This kind takes neither minutes nor limits, so a number after the target is left to
    // parseCommandLine, which refuses it for lacking a switch mark.
    if (order.kind == WatchKind::ProgramEnd) return order;
    bool minutes = false;
    struct Limit {
        std::string_view name;
        // Points into the local `order`, so a parsed limit lands directly in the field it belongs
        // to.
        int* value;
        bool given = false;
    };
    std::vector<Limit> limits;
    if (order.kind == WatchKind::ProgramQuiet) limits = {{"cpu", &order.cpuPercent}, {"io", &order.ioKbps}};
    else limits = {{"kbps", &order.kbps}};
    // `i` stays on the last argument consumed and the loop looks one ahead. Minutes and limits may
    // come in either order, each once: "/idle render.exe 10 /cpu 3" takes 10 as the minutes, then
    // steps over "/cpu" and 3 together. A repeated one ends the loop and is then refused by
    // parseCommandLine.
    while (i + 1 < args.size()) {
        const std::string_view next = args[i + 1];
        const auto limit = std::find_if(limits.begin(), limits.end(), [next](const Limit& l) { return isSwitch(next, l.name); });
        if (const auto n = number(next, 7); n && !minutes) {
            order.minutes = static_cast<int>(*n);
            minutes = true;
            i += 1;
        } else if (limit != limits.end() && !limit->given) {
            // A known limit without a usable number after it fails the whole watch instead of
            // ending the loop.
            const auto v = i + 2 < args.size() ? number(args[i + 2], 7) : std::nullopt;
            if (!v) return std::nullopt;
            *limit->value = static_cast<int>(*v);
            limit->given = true;
            i += 2;
        } else {
            // Something that is not the watch's own, such as "/hide", goes back to the caller.
            break;
        }
    }
    return order;
}

constexpr char kHex[] = "0123456789abcdef";
// Ahead of an argument sent as its bytes in hex.
constexpr char kHexMark = '~';

// An empty argument becomes a lone '~', so no word on the line is ever empty. A leading '~' forces
// hex because argOf would otherwise read the argument as encoded. "a b" becomes "~612062".
std::string wordOf(std::string_view arg) {
    const bool plain = !arg.empty() && arg.front() != kHexMark &&
                       std::all_of(arg.begin(), arg.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    if (plain) return std::string(arg);
    std::string out(1, kHexMark);
    // The bytes are taken as unsigned so that the shift below gives an index from 0 to 15 even
    // past ASCII.
    for (unsigned char b : arg) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Undoes wordOf. An empty word can only come from a doubled, leading or trailing blank, which
// encodeOrders does not write, so it is refused.
std::optional<std::string> argOf(std::string_view word) {
    if (word.empty()) return std::nullopt;
    if (word.front() != kHexMark) return std::string(word);
    const std::string_view hex = word.substr(1);
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // The view ends before the array's terminating zero, so a zero byte is not found as a
        // seventeenth digit. Capital hex digits are refused too, as wordOf writes small ones.
        const auto hi = std::string_view(kHex).find(hex[i]), lo = std::string_view(kHex).find(hex[i + 1]);
        if (hi == std::string_view::npos || lo == std::string_view::npos) return std::nullopt;
        const auto b = static_cast<unsigned char>(hi * 16 + lo);
        if (b < 0x20 || b == 0x7F) return std::nullopt;  // no control characters in a file name
        out += static_cast<char>(b);
    }
    return out;
}

} // namespace

std::string usageLine() {
    std::string line = "用法：oravix.exe [";
    for (const PowerRow& row : kPowerRows) {
        // The first row is recognised by its address, which works only while the loop takes rows
        // by reference.
        if (&row != &kPowerRows[0]) line += "|";
        line += "/" + std::string(row.word);
    }
    return line + " 时间|/after 程序|/idle 程序 [分钟] [/cpu N] [/io N]|/net [分钟] [/kbps N]|/files 路径 [分钟]] [/cancel] [/hide] [/?]";
}

// The padding is 11 minus the word's length, so an 8-letter word gets 3 blanks. A word in
// kPowerRows must not be longer than 11 characters: the subtraction is unsigned and would wrap to
// a huge count.
std::string usageText() {
    std::string text = usageLine() + "\r\n";
    std::string others;  // "/restart、/logoff、/standby"
    for (const PowerRow& row : kPowerRows)
        if (&row != &kPowerRows[0]) others += (others.empty() ? "/" : "、/") + std::string(row.word);
    // Their words line up with those of /cancel and the rest below.
    for (const PowerRow& row : kPowerRows)
        text += "  /" + std::string(row.word) + " 时间" + std::string(11 - row.word.size(), ' ') +
                std::string(row.shortAction) + "\r\n";
    return text +
           "    时间为 HH:MM 或 HH:MM:SS：在今天的这一时刻执行；\r\n"
           "    时间为 +H:MM:SS 或 +分钟数：倒计时结束时执行。\r\n"
           "  /shutdown /after 程序          程序和它启动的程序都结束后关闭系统\r\n"
           "  /shutdown /idle 程序 [分钟] [/cpu N] [/io N]\r\n"
           "                   程序（连同它启动的程序）的 CPU 占用低于 N%（默认 5）、读写低于 /io N KB/s\r\n"
           "                   （默认 100）持续若干分钟（默认 5）后关闭系统\r\n"
           "  /shutdown /net [分钟] [/kbps N]\r\n"
           "                   网速低于 N KB/s（默认 50）持续若干分钟（默认 5）后关闭系统\r\n"
           "  /shutdown /files 路径 [分钟]\r\n"
           "                   文件夹（连同子文件夹）或文件若干分钟（默认 5）没有变化、\r\n"
           "                   其中没有未完成的下载后关闭系统\r\n"
           "    程序为程序文件名（如 downloader.exe）或进程号（PID）；" + others + " 同样可用。\r\n"
           "    条件满足后 30 秒执行，其间可取消或推迟。\r\n"
           "  /cancel          取消已设置的任务\r\n"
           "  /hide            启动时不显示主窗口，只在通知区域显示图标\r\n"
           "  /?               显示本说明\r\n"
           "程序已在运行时，命令交给正在运行的程序执行。\r\n"
           "没有程序在运行时，在后台启动一个只显示图标的程序来执行命令。\r\n"
           "退出代码：0 已执行，1 被拒绝，2 正在运行的程序没有应答，3 没有等待执行的任务。\r\n"
           "注意：关机、重启和注销是强制的，未保存的工作会丢失。";
}

// Reads from left to right, and the first bad argument discards everything gathered before it. No
// arguments at all give Orders that neither act, hide nor ask for usage.
std::variant<Orders, BadArguments> parseCommandLine(const std::vector<std::string>& args) {
    Orders orders;
    const BadArguments bad{usageLine()};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || (arg.front() != '/' && arg.front() != '-')) return bad;
        const std::string name = lower(arg.substr(1));
        if (name == "?") {
            // Parsing goes on after "/?", so a bad argument later on still refuses the line.
            orders.usage = true;
            continue;
        }
        if (name == "hide") {
            orders.hide = true;
            continue;
        }
        // Stands after "/?" and "/hide", which may accompany an order, and before the cancel and
        // power words, so a second order of either sort is refused.
        if (orders.acts()) return bad;  // one thing to do at a time
        if (name == "cancel") {
            orders.order = CancelOrder{};
            continue;
        }
        const PowerRow* action = findPowerRow(std::string_view(name));
        if (!action || i + 1 >= args.size()) return bad;
        const std::string_view next = args[i + 1];
        // A switch after the power word means a watch; anything else, including a '+' countdown,
        // is read as a time.
        if (!next.empty() && (next.front() == '/' || next.front() == '-')) {
            // watchOf moves `i` to the last argument it used, and the loop's own increment then
            // steps past it.
            auto watch = watchOf(action->code, args, i);
            if (!watch) return bad;
            orders.order = std::move(*watch);
        } else {
            const auto power = timeOf(action->code, args[++i]);
            if (!power) return bad;
            orders.order = *power;
        }
    }
    return orders;
}

// Works on the raw arguments without checking them. Hiding moves to the end whatever its place or
// spelling: "/hide", "/shutdown", "23:30", "-HIDE" become "/shutdown 23:30 /hide".
std::string encodeOrders(const std::vector<std::string>& args) {
    // However often it is given, hiding is said once: the line stays short.
    std::string line;
    bool hide = false;
    for (const std::string& arg : args) {
        if (isSwitch(arg, "hide")) {
            hide = true;
            continue;
        }
        if (!line.empty()) line += ' ';
        line += wordOf(arg);
    }
    if (hide) line += line.empty() ? "/hide" : " /hide";
    return line;
}

std::variant<Orders, BadArguments> decodeOrders(std::string_view line) {
    std::vector<std::string> args;
    // Splitting an empty line would give one empty word, which argOf refuses; skipped here, it
    // parses as no arguments.
    if (!line.empty()) {
        for (const std::string_view word : split(line, ' ')) {
            auto arg = argOf(word);
            if (!arg) return BadArguments{usageLine()};
            args.push_back(std::move(*arg));
        }
    }
    return parseCommandLine(args);
}

std::optional<std::string> refuseAtOnce(const Order& order, Runtime& rt) {
    // What this machine cannot do is refused before anything else of the order.
    const auto* power = std::get_if<PowerOrder>(&order);
    const auto* watch = std::get_if<WatchOrder>(&order);
    // Both kinds of order end in a power action, so the code comes from whichever is present; a
    // cancel skips every check and may be handed over.
    if (power || watch)
        if (const PowerCode code = power ? power->code : watch->power; dependsOnMachine(code))
            if (const auto refusal = refusePower(code, rt.powerCapabilities())) return std::string(refusalWords(*refusal));
    if (const auto* p = power) {
        const auto refusal = p->countdown
                                 ? refuseCountdown(std::int64_t{p->hour} * 3600 + p->minute * 60 + p->second)
                                 : refuseTarget(ClockTarget{p->hour, p->minute, p->second}, rt.now());
        if (refusal) return std::string(refusalWords(*refusal));
    }
    if (const auto* w = std::get_if<WatchOrder>(&order)) {
        // A trial of the watch the running copy would arm: its handle goes with it.
        WorkWatch trial(rt);
        if (const auto refusal = trial.arm(*w)) return std::string(refusalWords(*refusal));
    }
    return std::nullopt;
}

std::string nothingWaitingText() { return "没有等待执行的任务"; }
std::string noAnswerText() { return "没有正在运行的 Oravix 应答。"; }
std::string notTheCopyText() { return "命令通道被另一个程序占用，命令没有交给 Oravix。"; }

Answer refusedAnswer(Refusal refusal) { return {OrderAnswer::Refused, std::string(refusalWords(refusal))}; }

// The blank is written even before an empty line, so an answer has at least the two characters
// decodeAnswer asks for.
std::string encodeAnswer(const Answer& answer) {
    return std::to_string(static_cast<int>(answer.code)) + " " + answer.line;
}

std::optional<Answer> decodeAnswer(std::string_view text) {
    // Relies on the code being a single digit: an OrderAnswer value above 3 would need this range
    // widened, and one above 9 another format. "0 " decodes to Done with an empty line.
    if (text.size() < 2 || text[1] != ' ' || text[0] < '0' || text[0] > '3') return std::nullopt;
    const auto code = static_cast<OrderAnswer>(text[0] - '0');
    // A copy that never answered has no answer to give.
    if (code == OrderAnswer::NoAnswer) return std::nullopt;
    return Answer{code, std::string(text.substr(2))};
}

} // namespace oravix
