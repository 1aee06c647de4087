"""Hibernate, lock and display-off beside the four, end to end: each chosen on the
first page from the button beside its choices, from the icon's menu and from the
command line, its call in the relay trace at its moment, its warning box and balloon.
Wine's GetPwrCapabilities says S1 and S4 with a hibernation file and no S3: standby
sleeps through SetSuspendState(FALSE) and hibernate is allowed, both stubs that
return TRUE; LockWorkStation and SC_MONITORPOWER end nothing. The look of the
choices and the menus at 96 and 192 dpi: choices-<page>-<dpi>.png, panel-<dpi>.png,
menu-<dpi>.png (and at 144 dpi)."""

from __future__ import annotations

import datetime as dt
import os
import re
import signal
import time

import harness
from harness import NIM_MODIFY, reads
from program import MAIN, MODE_DIALOG, START_BUTTON, safe_target, wall_time
from test_command_line import OrdersTestCase
from test_tray import CONFIRM, TrayTestCase

BOX = "Oravix.PowerWarningBox"
MENU = "#32768"
LEAD = 20.0
WM_SYSCOMMAND, SC_MONITORPOWER = 0x112, 0xF170
# The further actions: the page's entry in its panel, the icon menu's caption, the command
# line's word, the warning box's title and its count's action.
FURTHER = [
    ("休眠", "超级按钮19", "(&X).系统休眠", "/hibernate", "休眠警告框", "休眠"),
    ("锁定", "超级按钮20", "(&L).锁定系统", "/lock", "锁定警告框", "锁定计算机"),
    ("关闭显示器", "超级按钮21", "(&D).关闭显示器", "/displayoff", "显示器警告框", "关闭显示器"),
]
PAGE_BUTTONS = {0: "其他操作按钮", 1: "其他操作按钮1", 3: "其他操作按钮2"}
FOUR = ("关机", "重启", "注销", "待机")
MISSED = re.compile(r"^ 剩余时间：已错过 \d\d:\d\d:\d\d，已取消$")
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
REFUSED = re.compile(r"^ 系统拒绝了.+的请求（错误 \d+(：.+)?）$")


class PowerCalls(OrdersTestCase):
    reads_calls = ("SetSuspendState", "LockWorkStation", "SendMessageW", "Shell_NotifyIconW", "GetPwrCapabilities")

    def calls_of(self, app: harness.App, choice: str) -> list[harness.RelayCall]:
        """The call of the action: SetSuspendState with hibernate 1, LockWorkStation, the display-off message."""
        if choice == "休眠":
            return [c for c in app.relay_calls("SetSuspendState") if c.args[0] == 1]
        if choice == "锁定":
            return app.relay_calls("LockWorkStation")
        return [c for c in app.relay_calls("SendMessageW")
                if c.args[1:] == [WM_SYSCOMMAND, SC_MONITORPOWER, 2]]

    def wait_call(self, app: harness.App, choice: str, timeout: float) -> harness.RelayCall:
        return self.s.wait_until(lambda: self.calls_of(app, choice), timeout, interval=0.2,
                                 what=f"the call of {choice}")[0]

    def wait_box(self, title: str, action: str) -> str:
        """The warning box, titled for its action, counting the action's seconds; its count."""
        self.s.wait_window(BOX, timeout=15, app=self.app)
        self.assertEqual(self.s.control(BOX, "标签8")["text"], f"    {title} 版本：V0401")
        count = self.s.control(BOX, "编辑框1")["text"]
        self.assertRegex(count, rf"^将在 \d+ 秒后{action}$")
        return count

    def balloon_shot(self, name: str, since: float) -> None:
        """The balloon asked for since then, as Wine's tray shows it."""
        self.s.wait_until(lambda: [c for c in self.icon_calls(NIM_MODIFY) if c.time > since], 5,
                          what="balloon asked for")
        tip = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == "tooltips_class32"
                                         and w["visible"] and w["rect"][2] > 100], 8, what="balloon shown")[0]
        x, y, w, h = tip["rect"]
        self.s.screenshot(name, region=(max(0, x - 10), max(0, y - 10), w + 20, h + 20))

    def choose_further(self, page: int, entry: str) -> None:
        self.s.click_control(MAIN, PAGE_BUTTONS[page])
        self.s.wait_until(lambda: self.s.control(MAIN, "外形框11")["visible"] or None, 5, what="panel open")
        self.s.click_control(MAIN, entry)
        self.s.wait_until(lambda: self.s.control(MAIN, PAGE_BUTTONS[page])["text"] == "●" or None, 5,
                          what="the further action chosen")

    def test_each_from_the_first_page_at_its_moment(self):
        app = self.start()
        for choice, entry, _, _, title, action in FURTHER:
            with self.subTest(choice=choice):
                self.choose_further(0, entry)
                self.assertEqual(self.s.control(MAIN, choice)["checked"], 1)
                self.assertEqual([self.s.control(MAIN, c)["checked"] for c in FOUR], [0, 0, 0, 0])
                target = safe_target(LEAD)
                self.enter_target(str(target.hour), str(target.minute), str(target.second))
                if time.time() > target.timestamp() - 1:
                    self.skipTest("typed too late to arm before the target; raise LEAD")
                before = harness.monotonic_raw()
                self.click_main(START_BUTTON)
                self.balloon_shot(f"balloon-{choice}.png", before)
                self.wait_box(title, action)
                self.s.screenshot(f"box-{choice}.png", region=tuple(self.s.tree(BOX)["rect"]))
                call = self.wait_call(app, choice, LEAD + 20)
                late = wall_time(call.time) - target.timestamp()
                self.assertTrue(0 <= late < 1.0, f"{choice} {late:+.3f} s from its target {target:%H:%M:%S}")
                self.s.wait_gone(BOX, 10)
                if choice == "锁定" and call.retval == 0:
                    # Wine's LockWorkStation refuses: the line and a balloon say so in the system's words.
                    line = self.s.wait_until(
                        lambda: REFUSED.match(t := self.s.control(MAIN, "剩余时间标签")["text"]) and t, 10,
                        what="the refusal on the line")
                    self.assertTrue(line.startswith(f" 系统拒绝了{action}的请求（错误 "), line)
                    with open(self.artifacts / "refused.txt", "a") as f:
                        f.write(f"{choice}: {line}\n")
                    self.balloon_shot(f"refused-{choice}.png", call.time - 0.001)
                time.sleep(2)
                self.assertEqual(len(self.calls_of(app, choice)), 1, "once, also when refused")
                self.assertTrue(app.running())
                self.s.wait_until(lambda: self.s.control(MAIN, "时编辑框")["enabled"] or None, 5, what="fields free")
        # No standby and no shut down among them.
        self.assertEqual([c for c in app.relay_calls("SetSuspendState") if c.args[0] != 1], [])

    def test_each_from_the_icons_menu_after_yes(self):
        app = self.start()
        self.hide_main()
        for choice, _, caption, _, _, _ in FURTHER:
            with self.subTest(choice=choice):
                self.choose(caption)
                self.s.wait_window(CONFIRM, timeout=10, app=app)
                asked = harness.monotonic_raw()
                self.s.click_control(CONFIRM, "图形按钮3")  # 是
                call = self.wait_call(app, choice, 15)
                self.assertGreater(call.time, asked)
                self.s.wait_gone(CONFIRM, 10)
                self.assertTrue(app.running())

    def test_each_from_the_command_line_and_its_usage(self):
        app = self.start()
        code, usage = self.order("/?")
        self.assertEqual(code, 0)
        for _, _, _, word, _, action in FURTHER:
            self.assertRegex(usage, rf"{word} 时间 +{action}")
        for choice, _, _, word, title, action in FURTHER:
            with self.subTest(word=word):
                self.assertEqual(self.order(word, "+0:00:06"), (0, ""))
                handed = time.time()
                self.assertEqual(self.s.control(MAIN, choice + "1")["checked"], 1)
                self.wait_box(title, action)
                call = self.wait_call(app, choice, 20)
                after = wall_time(call.time) - handed
                self.assertTrue(0 < after < 8.0, f"{choice} {after:.2f} s after the order")
                self.s.wait_gone(BOX, 10)
                self.assertTrue(app.running())
        # Standby on Wine's S1 (no S3): SetSuspendState(FALSE), never hibernation; the machine was asked.
        self.assertEqual(self.order("/standby", "+0:00:04"), (0, ""))
        sleep = self.s.wait_until(lambda: [c for c in app.relay_calls("SetSuspendState") if c.args[0] == 0], 20,
                                  what="standby's call")[0]
        self.assertTrue([c for c in app.relay_calls("GetPwrCapabilities") if c.time < sleep.time])
        self.assertEqual(len([c for c in app.relay_calls("SetSuspendState") if c.args[0] == 1]), 1)
        self.s.wait_gone(BOX, 10)
        # A cancel names what it dropped.
        self.assertEqual(self.order("/lock", "+1:00:00")[0], 0)
        code, printed = self.order("/cancel")
        self.assertEqual(code, 0)
        self.assertRegex(printed, r"^已取消倒计时 \d\d:\d\d:\d\d 锁定计算机$")


class FurtherAdversaries(PowerCalls):
    """The further actions against a stalled program and a moved wall clock: a lock
    target the program was stopped across comes once, when it runs again; a display-off
    target its wall clock stepped an hour past is dropped without the call."""

    test_each_from_the_first_page_at_its_moment = None  # PowerCalls' own, run there
    test_each_from_the_icons_menu_after_yes = None
    test_each_from_the_command_line_and_its_usage = None

    def arm_further(self, choice: str, entry: str) -> dt.datetime:
        self.choose_further(0, entry)
        target = safe_target(LEAD)
        self.enter_target(str(target.hour), str(target.minute), str(target.second))
        if time.time() > target.timestamp() - 3:
            self.skipTest("typed too late to arm before the target; raise LEAD")
        self.click_main(START_BUTTON)
        self.s.wait_until(lambda: not self.s.control(MAIN, "时编辑框")["enabled"] or None, 5, what="armed")
        return target

    def test_lock_target_across_a_stop_comes_once_when_it_runs_again(self):
        app = self.start()
        target = self.arm_further("锁定", "超级按钮20")
        stop_at = target.timestamp() - 2
        if time.time() > stop_at - 0.3:
            self.skipTest("armed too late to stop the program before its target; raise LEAD")
        time.sleep(max(0.0, stop_at - time.time()))
        os.kill(app.pid, signal.SIGSTOP)
        try:
            time.sleep(7)
        finally:
            os.kill(app.pid, signal.SIGCONT)
        resumed = time.time()
        call = self.wait_call(app, "锁定", 10)
        self.assertLess(wall_time(call.time) - resumed, 3.0, "locked late after the program ran again")
        time.sleep(3)
        self.assertEqual(len(self.calls_of(app, "锁定")), 1)
        self.assertTrue(app.running())

    def test_display_off_target_the_wall_clock_stepped_past_is_dropped(self):
        offset = self.s.test_dir / "faketime"
        offset.write_text("+0\n")
        env = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME_TIMESTAMP_FILE": str(offset), "FAKETIME_NO_CACHE": "1",
               "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        app = self.start(env=env)
        target = self.arm_further("关闭显示器", "超级按钮21")
        offset.write_text("+3600\n")
        self.s.wait_until(lambda: MISSED.match(self.s.control(MAIN, "剩余时间标签")["text"]), 10, what="missed line")
        time.sleep(max(0.0, target.timestamp() + 3 - time.time()))
        self.assertEqual(self.calls_of(app, "关闭显示器"), [])
        self.assertTrue(app.running())


class FurtherLook(TrayTestCase):
    """The four radio buttons where they were, the button beside them, its panel inside the
    window on each page, reached by keyboard; the command panel and the icon's menu."""
    fresh_prefix = True  # its own LogPixels

    def page_rects(self, page: int) -> None:
        ctrls = self.s.controls(MAIN)
        suffix = {0: "", 1: "1", 3: "2"}[page]
        button = ctrls[PAGE_BUTTONS[page]]["rect"]
        group = ctrls[{0: "分组框2", 1: "分组框5", 3: "分组框6"}[page]]["rect"]
        main = self.s.tree(MAIN)["rect"]
        for c in FOUR:
            r = ctrls[c + suffix]["rect"]
            self.assertTrue(r[0] + r[2] <= button[0] or button[0] + button[2] <= r[0], f"{c} and the button overlap")
        self.assertTrue(group[0] < button[0] and button[0] + button[2] < group[0] + group[2], "inside its group")
        self.click_main(PAGE_BUTTONS[page])
        panel = self.s.wait_until(lambda: (p := self.s.control(MAIN, "外形框11"))["visible"] and p["rect"], 5,
                                  what="panel open")
        self.assertTrue(main[0] <= panel[0] and panel[0] + panel[2] <= main[0] + main[2]
                        and main[1] <= panel[1] and panel[1] + panel[3] <= main[1] + main[3], "panel in the window")
        return main

    def files_kind_fits(self, main: list, dpi: int) -> None:
        """文件不变 and its path and 浏览 inside the group, clear of each other, of the kinds, the
        minutes, the power choices and their button."""
        self.s.click_control(MAIN, "文件不变单选框")
        self.s.wait_until(lambda: self.s.control(MAIN, "文件路径编辑框")["visible"] or None, 5, what="the path shown")
        ctrls = self.s.controls(MAIN)
        group = ctrls["分组框6"]["rect"]
        new = ("文件路径编辑框", "文件浏览按钮", "文件不变单选框")
        others = [c + "2" for c in FOUR] + [PAGE_BUTTONS[3], "程序结束单选框", "程序空闲单选框", "下载完成单选框",
                                             "空闲分钟编辑框", "等待状态标签"]

        def apart(a, b):
            return a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]
        for i, name in enumerate(new):
            r = ctrls[name]["rect"]
            self.assertTrue(group[0] < r[0] and r[0] + r[2] < group[0] + group[2]
                            and group[1] < r[1] and r[1] + r[3] < group[1] + group[3], f"{name} inside its group")
            for other in others + list(new[i + 1:]):
                self.assertTrue(apart(r, ctrls[other]["rect"]), f"{name} and {other} overlap")
        self.s.screenshot(f"files-{dpi}.png", region=tuple(main))

    def choose_mode_at_any_dpi(self, choice: str) -> None:
        """系统设置 > 基本设置 by the controls' own places, then the choice and 确定."""
        self.s.click_control(MAIN, "超级按钮1")
        self.s.wait_until(lambda: self.s.control(MAIN, "外形框2")["visible"] and
                          self.s.control(MAIN, "超级按钮5")["rect"][1] < self.s.tree(MAIN)["rect"][1] +
                          self.s.tree(MAIN)["rect"][3] or None, 5, what="system panel open")
        self.s.click_control(MAIN, "超级按钮5")
        self.s.wait_window(MODE_DIALOG, timeout=10, app=self.app)
        self.s.click_control(MODE_DIALOG, choice)
        self.s.wait_until(lambda: self.s.control(MODE_DIALOG, choice).get("checked") == 1 or None, 5, what=choice)
        self.s.click_control(MODE_DIALOG, "图形按钮1")
        self.s.wait_gone(MODE_DIALOG, 10)

    def look_at(self, dpi: int) -> None:
        if dpi != 96:
            self.s.reg_import('[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' % dpi)
        self.start(relay=False, splash="wait")
        for page, mode in ((0, None), (1, "倒时单选框"), (3, "完成单选框")):
            with self.subTest(page=page):
                if mode:
                    self.choose_mode_at_any_dpi(mode)
                main = self.page_rects(page)
                self.s.screenshot(f"choices-{page}-{dpi}.png", region=tuple(main))
                self.s.click_control(MAIN, "超级按钮20")  # 锁定
                self.s.wait_until(lambda: self.s.control(MAIN, PAGE_BUTTONS[page])["text"] == "●" or None, 5,
                                  what="锁定 chosen")
                self.s.screenshot(f"chosen-{page}-{dpi}.png", region=tuple(main))
                if page == 3:
                    self.files_kind_fits(main, dpi)
        self.s.click_control(MAIN, "超级按钮2")  # 执行命令
        self.s.wait_until(lambda: self.s.control(MAIN, "外形框1")["visible"] or None, 5, what="command panel")
        self.s.screenshot(f"panel-{dpi}.png", region=tuple(self.s.tree(MAIN)["rect"]))
        self.s.click_control(MAIN, "超级按钮2")
        self.s.click_tray_icon(0, button=3)
        menu = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == MENU and w["visible"]],
                                 5, what="pop-up menu")[0]
        self.s.screenshot(f"menu-{dpi}.png", region=tuple(menu["rect"]))
        self.s.key("Escape")

    def test_96_dpi(self):
        self.look_at(96)

    def test_144_dpi(self):
        self.look_at(144)

    def test_192_dpi(self):
        self.look_at(192)

    def test_keys_alone_reach_the_further_actions(self):
        self.start(relay=False, splash="wait")
        # From the first page's last choice to the button, which Space opens; its letter picks.
        self.s.click_control(MAIN, "待机")
        self.s.wait_until(lambda: self.s.control(MAIN, "待机")["checked"] == 1 or None, 5, what="待机")
        self.s.key("Tab")
        self.s.wait_until(lambda: self.s.probe("focus")[1]["focus"]["name"] == "其他操作按钮" or None, 5,
                          what="the button focused")
        self.s.key("space")
        self.s.wait_until(lambda: self.s.control(MAIN, "外形框11")["visible"] or None, 5, what="panel open")
        self.s.key("alt+d")
        self.s.wait_until(lambda: self.s.control(MAIN, "关闭显示器")["checked"] == 1 or None, 5, what="关闭显示器 chosen")
        self.assertFalse(self.s.control(MAIN, "外形框11")["visible"])
        self.assertEqual(self.s.control(MAIN, "待机")["checked"], 0)
        self.assertEqual(self.s.control(MAIN, "其他操作按钮")["text"], "●")


if __name__ == "__main__":
    import unittest
    unittest.main()
