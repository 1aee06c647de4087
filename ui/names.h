#pragma once
// The names of the windows, and of the controls that more than one file
// reads or writes. A misspelt name is then a compile error, not a control
// that silently is not there.
#include <string_view>

namespace oravix {

namespace window {
// Kept inside window because MainWindow is also a class in oravix; the qualifier tells the two
// apart.
inline constexpr std::string_view MainWindow = "MainWindow";
inline constexpr std::string_view ModeSelectDialog = "ModeSelectDialog";
inline constexpr std::string_view HelpWindow = "HelpWindow";
inline constexpr std::string_view AboutAuthorWindow = "AboutAuthorWindow";
inline constexpr std::string_view SoftwareNotesWindow = "SoftwareNotesWindow";
inline constexpr std::string_view InfoBox = "InfoBox";
inline constexpr std::string_view ReminderBox = "ReminderBox";
inline constexpr std::string_view AlreadyRunningBox = "AlreadyRunningBox";
inline constexpr std::string_view ExitHelperWindow = "ExitHelperWindow";
inline constexpr std::string_view PowerConfirmBox = "PowerConfirmBox";
inline constexpr std::string_view NoticeBox = "NoticeBox";
inline constexpr std::string_view UsageWindow = "UsageWindow";
inline constexpr std::string_view PowerWarningBox = "PowerWarningBox";
} // namespace window

// MainWindow.
namespace mainw {
inline constexpr std::string_view 选择夹1 = "选择夹1";
inline constexpr std::string_view 时编辑框 = "时编辑框";
inline constexpr std::string_view 分编辑框 = "分编辑框";
inline constexpr std::string_view 秒编辑框 = "秒编辑框";
inline constexpr std::string_view 编辑框1 = "编辑框1";
inline constexpr std::string_view 编辑框2 = "编辑框2";
inline constexpr std::string_view 编辑框3 = "编辑框3";
inline constexpr std::string_view 时编辑框1 = "时编辑框1";
inline constexpr std::string_view 分编辑框1 = "分编辑框1";
inline constexpr std::string_view 秒编辑框1 = "秒编辑框1";
inline constexpr std::string_view 运行程序选择框 = "运行程序选择框";
inline constexpr std::string_view 播放音乐选择框 = "播放音乐选择框";
inline constexpr std::string_view 弹出窗口选择框 = "弹出窗口选择框";
inline constexpr std::string_view 运行程序编辑框 = "运行程序编辑框";
inline constexpr std::string_view 播放音乐编辑框 = "播放音乐编辑框";
inline constexpr std::string_view 窗口内容编辑框 = "窗口内容编辑框";
inline constexpr std::string_view 定时图形按钮 = "定时图形按钮";
inline constexpr std::string_view 计时图形按钮 = "计时图形按钮";
inline constexpr std::string_view 定时更改按钮 = "定时更改按钮";
inline constexpr std::string_view 计时更改按钮 = "计时更改按钮";
inline constexpr std::string_view 超级按钮4 = "超级按钮4";
inline constexpr std::string_view 时间标签 = "时间标签";
inline constexpr std::string_view 时间标签1 = "时间标签1";
inline constexpr std::string_view 现在时间标签 = "现在时间标签";
inline constexpr std::string_view 现在时间标签1 = "现在时间标签1";
inline constexpr std::string_view 现在时间标签2 = "现在时间标签2";
inline constexpr std::string_view 现在时间标签3 = "现在时间标签3";
inline constexpr std::string_view 剩余时间标签 = "剩余时间标签";
inline constexpr std::string_view 外形框1 = "外形框1";
// The pages' further power actions: their drop-down panel, shared by the pages.
inline constexpr std::string_view 外形框11 = "外形框11";
inline constexpr std::string_view 外形框2 = "外形框2";
inline constexpr std::string_view 外形框3 = "外形框3";
inline constexpr std::string_view 时钟2 = "时钟2";
inline constexpr std::string_view 剩余时间时钟 = "剩余时间时钟";
// The fourth page: a power action when a job is done.
inline constexpr std::string_view 程序结束单选框 = "程序结束单选框";
inline constexpr std::string_view 程序空闲单选框 = "程序空闲单选框";
inline constexpr std::string_view 下载完成单选框 = "下载完成单选框";
inline constexpr std::string_view 程序列表框 = "程序列表框";
// Files that stop changing: the kind on a row of its own, its path in the list's place.
inline constexpr std::string_view 文件不变单选框 = "文件不变单选框";
inline constexpr std::string_view 文件路径编辑框 = "文件路径编辑框";
inline constexpr std::string_view 文件浏览按钮 = "文件浏览按钮";
inline constexpr std::string_view 文件通用对话框 = "文件通用对话框";
inline constexpr std::string_view 空闲分钟编辑框 = "空闲分钟编辑框";
inline constexpr std::string_view 占用编辑框 = "占用编辑框";
inline constexpr std::string_view 网速编辑框 = "网速编辑框";
inline constexpr std::string_view 读写编辑框 = "读写编辑框";
inline constexpr std::string_view 等待状态标签 = "等待状态标签";
inline constexpr std::string_view 完成图形按钮 = "完成图形按钮";
inline constexpr std::string_view 完成更改按钮 = "完成更改按钮";
} // namespace mainw

// The secondary windows.
namespace dlg {
inline constexpr std::string_view 图形按钮1 = "图形按钮1";
inline constexpr std::string_view 图形按钮2 = "图形按钮2";
inline constexpr std::string_view 编辑框1 = "编辑框1";
inline constexpr std::string_view 图片框1 = "图片框1";
inline constexpr std::string_view 透明标签1 = "透明标签1";
inline constexpr std::string_view 透明标签2 = "透明标签2";
inline constexpr std::string_view 定时单选框 = "定时单选框";
inline constexpr std::string_view 倒时单选框 = "倒时单选框";
inline constexpr std::string_view 其他单选框 = "其他单选框";
inline constexpr std::string_view 完成单选框 = "完成单选框";
} // namespace dlg

// Shorthand for the window argument, usable inside the class without meeting its name.
inline constexpr std::string_view kMainWindow = window::MainWindow;

} // namespace oravix
