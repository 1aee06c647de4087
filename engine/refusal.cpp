/*
 * Maps each refusal kind to one Chinese sentence, filling in the file, process number or limit the
 * refusal carries. It checks nothing itself, so whoever builds the refusal must set the fields its
 * kind uses.
 */
#include "engine/refusal.h"

#include "engine/timetext.h"

namespace oravix {

std::string refusalWords(const Refusal& r) {
    switch (r.kind) {
    case Refusal::OutOfBounds: return "错误";
    case Refusal::Earlier: return "小于当前时间";
    case Refusal::ZeroCountdown: return "时间输入错误";
    case Refusal::IntoTomorrow: return "不能推迟到明天";
    case Refusal::QuietMinutesOut: return joinTexts("空闲时间应为 1 到 ", std::to_string(r.number), " 分钟");
    // The 100 is written out here, unlike the limits carried in `number`, so it must match the
    // check in orderFault.
    case Refusal::CpuPercentOut: return "CPU 占用应为 1 到 100%";
    case Refusal::KbpsOut: return joinTexts("网速应为 1 到 ", std::to_string(r.number), " KB/s");
    case Refusal::IoKbpsOut: return joinTexts("读写应为 1 到 ", std::to_string(r.number), " KB/s");
    case Refusal::NoProgramChosen: return "请选择或输入要等待的程序";
    case Refusal::NoNetworkCount: return "无法读取网络流量";
    case Refusal::WatchesSelf: return "不能监视 Oravix 自己";
    case Refusal::NotRunning: return joinTexts("找不到正在运行的 ", r.file);
    case Refusal::NoSuchPid: return joinTexts("找不到进程号为 ", std::to_string(r.pid.value_or(0)), " 的程序");
    case Refusal::SeveralRunning:
        return joinTexts("有 ", std::to_string(r.number), " 个 ", r.file, " 正在运行，请用进程号（PID）选择其中一个");
    case Refusal::NoPathChosen: return "请选择或输入要等待的文件夹或文件";
    case Refusal::PathGone: return joinTexts("找不到 ", r.file);
    case Refusal::PathUnreadable: return joinTexts("无法读取 ", r.file);
    case Refusal::CannotWatch: {
        // The file name wins over the number: with no file and pid 1234 the text names "进程 1234".
        const std::string what = !r.file.empty() ? r.file : r.pid ? joinTexts("进程 ", std::to_string(*r.pid)) : "";
        return joinTexts("无法监视 ", what, "：它属于其他用户或以管理员身份运行");
    }
    case Refusal::NoHibernation: return "此电脑未启用休眠";
    }
    // Only a kind outside the enum gets here, since every listed one returns above.
    return "错误";
}

} // namespace oravix
