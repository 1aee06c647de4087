// What a screen reader hears of the program's windows, from their descriptions:
// every control a person acts on named, never by its access letter; every window titled.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/access_keys.h"
#include "runtime/control_kinds.h"
#include "tests/headless/driver.h"
#include "ui/dialog_frame.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

class AccessibleMain : public AppTest {};

TEST_F(AccessibleMain, EveryControlActedOnIsNamedNeverByItsLetter) {
    const std::map<std::string, std::string> named = {
        {"时编辑框", "定时关机 时"},   {"分编辑框", "定时关机 分"},   {"秒编辑框", "定时关机 秒"},
        {"编辑框1", "倒计时 时"},      {"编辑框2", "倒计时 分"},      {"编辑框3", "倒计时 秒"},
        {"时编辑框1", "定时任务 时"},  {"分编辑框1", "定时任务 分"},  {"秒编辑框1", "定时任务 秒"},
        {"运行程序编辑框", "运行程序路径"}, {"播放音乐编辑框", "播放音乐路径"}, {"窗口内容编辑框", "提醒内容"},
        {"图形按钮1", "关闭"},         {"超级按钮1", "系统设置"},     {"超级按钮2", "执行命令"},
        {"超级按钮3", "帮助"},         {"超级按钮5", "基本设置"},     {"图形按钮2", "浏览 运行程序"},
        {"图形按钮7", "浏览 音乐文件"}, {"外形框2", "系统设置"},     {"外形框1", "执行命令"},
        {"外形框3", "帮助"},           {"外形框11", "其他操作"},
        {"其他操作按钮", "其他操作"},  {"其他操作按钮1", "其他操作"}, {"其他操作按钮2", "其他操作"},
        {"超级按钮19", "休眠"},        {"超级按钮20", "锁定"},        {"超级按钮21", "关闭显示器"},
        {"超级按钮16", "系统休眠"},    {"超级按钮17", "锁定系统"},    {"超级按钮18", "关闭显示器"},
    };
    int acted = 0;
    for (const std::string& name : rt.controlNames(kMain)) {
        SCOPED_TRACE(name);
        const ControlDesc& d = rt.control(kMain, name);
        const std::string heard = accessibleName(d, d.text);
        if (auto it = named.find(name); it != named.end()) {
            EXPECT_EQ(heard, it->second);
        }
        if (!traitsOf(d.kind).takesFocus || !d.tabStop || !d.enabled) continue;
        ++acted;
        EXPECT_FALSE(outOfAccessibleTree(d, d.text));
        EXPECT_FALSE(heard.empty());
        if (const char letter = accessLetter(d.text)) {
            EXPECT_NE(heard.front(), letter);
            EXPECT_EQ(accessibleShortcut(d, d.text), std::string("Alt+") + letter);
        }
    }
    EXPECT_GT(acted, 40);
    // The menu bar's entries open their panels; the title strip and the covering frame are drawn only.
    EXPECT_EQ(accessibleRole(rt.control(kMain, "超级按钮2")), AccRole::ButtonMenu);
    EXPECT_EQ(rt.control(kMain, "超级按钮2").accPopup, "外形框1");
    EXPECT_EQ(accessibleRole(rt.control(kMain, "其他操作按钮")), AccRole::ButtonMenu);
    // An open panel is read as that entry's menu, its entries as the menu's items.
    EXPECT_EQ(accessibleRole(rt.control(kMain, "外形框1")), AccRole::MenuPopup);
    EXPECT_FALSE(outOfAccessibleTree(rt.control(kMain, "外形框1"), ""));
    for (const char* entry : {"超级按钮5", "超级按钮9", "超级按钮11", "超级按钮13", "超级按钮19"})
        EXPECT_EQ(accessibleRole(rt.control(kMain, entry)), AccRole::MenuItem) << entry;
    for (const char* drawn : {"标签2", "标签1", "按钮1", "图片框1", "标签3", "外形框6"})
        EXPECT_TRUE(outOfAccessibleTree(rt.control(kMain, drawn), rt.control(kMain, drawn).text)) << drawn;
}

TEST(AccessibleTitles, EachWindowIsNamedByItsTitleStripsWords) {
    // The strips as the windows draw them, and what a reader hears as their titles.
    const struct {
        const char* strip;
        const char* title;
    } cases[] = {
        {"    基本设置 版本：V0401", "基本设置"},   {"    帮助窗口  版本：V0401", "帮助"},
        {"    关于作者 版本：V0401", "关于作者"},   {"    软件说明  版本：V0401", "软件说明"},
        {"    信息提示框 版本：V0401", "信息提示框"}, {"    任务提醒框 版本：V0401", "任务提醒框"},
        {"    操作确认框 版本：V0401", "操作确认框"}, {"    关机警告框 版本：V0401", "关机警告框"},
        {"    休眠警告框 版本：V0401", "休眠警告框"}, {"    显示器警告框 版本：V0401", "显示器警告框"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        EXPECT_EQ(windowTitle(c.strip), c.title);
        const WindowDesc w = dialogWindow(messageBoxFrame("Any", c.strip));
        EXPECT_EQ(w.title, c.title);
        EXPECT_EQ(w.caption, "");  // nothing of the program's own stands in its place
    }
}

} // namespace
} // namespace oravix::test
