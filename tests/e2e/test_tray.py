"""The notification-area icon of the real program, clicked in Wine's fallback
tray window: the left click, the skinned pop-up menu and its items, the power
question, the exit, and the icon coming back when the taskbar restarts."""

from __future__ import annotations

import subprocess
import time
import unittest

import harness
from harness import EWX_FORCE, EWX_POWEROFF, NIM_ADD, NIM_DELETE, NIM_MODIFY, SHTDN_REASON_FLAG_PLANNED, ProbeError, reads
from program import (CLOSE_BUTTON, COUNTDOWN_START, EXIT_BUTTON, HIDE_BUTTON, MAIN, START_BUTTON, ProgramTestCase, near,
                     safe_target, wall_time)

MENU = "#32768"               # the system's pop-up menu windows
CONFIRM = "Oravix.PowerConfirmBox"
ABOUT = "Oravix.AboutAuthorWindow"

CAPTIONS = ["(&H).即时帮助", "(&A).关于作者", "-", "(&Z).注销系统", "(&U).关闭系统", "(&R).重新启动",
            "(&F).系统等待", "(&X).系统休眠", "(&L).锁定系统", "(&D).关闭显示器", "-", "(&C).取消设置", "(&O).打开程序",
            "(&E).退出程序"]
CELLS = [16, 19, None, 29, 30, 28, 25, 47, 48, 49, None, 5, 2, 44]
# The skin's measures at 96 DPI: item and separator heights, the image band.
ITEM_H, SEPARATOR_H, BAND, TEXT_GAP = 22, 7, 26, 8
FACE = (236, 236, 236)


def reddish(p) -> bool:
    return p[0] > 150 and p[1] < 60 and p[2] < 60


def dark(p) -> bool:
    return sum(p) < 250


def strip_image() -> harness.Image:
    raw = subprocess.run([harness.CONVERT, str(harness.REPO / "assets" / "menu_strip.gif"), "-depth", "8", "ppm:-"],
                         check=True, capture_output=True, timeout=60).stdout
    return harness.Image.from_ppm(raw)


@unittest.skipUnless(harness.exe_under_test(), "no oravix.exe (run_all.py --exe)")
class TrayTestCase(ProgramTestCase):
    def menu_window(self, timeout: float = 5) -> dict:
        def find():
            return [w for w in self.s.windows(all=True) if w["class"] == MENU and w["visible"]]
        return self.s.wait_until(find, timeout, what="pop-up menu")[0]

    def no_menu(self) -> bool:
        try:
            return not any(w["class"] == MENU and w["visible"] for w in self.s.windows(all=True))
        except ProbeError:
            return False

    def open_menu(self) -> dict:
        self.s.click_tray_icon(0, button=3)
        return self.menu_window()

    @staticmethod
    def item_tops(first_top: int) -> list[int]:
        tops, top = [], first_top
        for c in CAPTIONS:
            tops.append(top)
            top += SEPARATOR_H if c == "-" else ITEM_H
        return tops

    def menu_origin(self, shot: harness.Image, menu: dict) -> tuple[int, int]:
        """The top left of the item column: where the red band starts inside the menu's frame."""
        x, y, w, h = menu["rect"]
        row = y + h // 4
        bx = next(i for i in range(x, x + 12) if reddish(shot.pixel(i, row)))
        by = next(j for j in range(y, y + 12) if reddish(shot.pixel(bx + 1, j)))
        return bx, by

    def choose(self, caption: str) -> None:
        menu = self.open_menu()
        shot = self.s.screenshot(region=tuple(menu["rect"]))
        bx, by = self.menu_origin(shot, menu)
        top = self.item_tops(by)[CAPTIONS.index(caption)]
        self.s.click(bx + BAND + 40, top + ITEM_H // 2)
        self.s.wait_until(self.no_menu, 5, what="menu closed")

    def hide_main(self) -> None:
        self.click_main(HIDE_BUTTON)
        self.s.wait_until(lambda: not self.s.tree(MAIN)["visible"], 5, what="MainWindow hidden")

    def wait_main_at(self, left: int, top: int) -> None:
        self.s.wait_until(lambda: self.s.tree(MAIN)["visible"] and self.s.tree(MAIN)["rect"][:2] == [left, top], 5,
                          what=f"MainWindow shown at ({left}, {top})")

    def icon_calls(self, action: int) -> list:
        return [c for c in self.app.relay_calls("Shell_NotifyIconW") if c.args[0] == action]


class TrayIcon(TrayTestCase):
    judges_time = False

    def test_left_click_brings_the_hidden_window_to_50_50_and_open_program_to_100_100(self):
        self.start()
        self.choose("(&O).打开程序")
        self.wait_main_at(100, 100)
        self.hide_main()
        self.s.click_tray_icon(0)
        self.wait_main_at(50, 50)

    def test_menu_shows_its_captions_images_and_highlight(self):
        self.start()
        self.hide_main()  # the menu opens all the same, and stands alone in the picture
        menu = self.open_menu()
        x, y, w, h = menu["rect"]
        shot = self.s.screenshot("menu.png", region=(x, y, w, h))
        bx, by = self.menu_origin(shot, menu)
        tops = self.item_tops(by)
        self.assertEqual(tops[-1] + ITEM_H - by, 12 * ITEM_H + 2 * SEPARATOR_H)
        self.assertLessEqual(tops[-1] + ITEM_H, y + h, "fourteen items fill the menu")
        strip = strip_image()
        text_left = bx + BAND + TEXT_GAP
        for i, (caption, cell, top) in enumerate(zip(CAPTIONS, CELLS, tops)):
            with self.subTest(item=i, caption=caption):
                # The band runs from red at the top to black at the bottom.
                band = shot.pixel(bx + 1, top + 1)
                self.assertLessEqual(band[1] + band[2], 40, band)
                if caption == "-":
                    mid = top + SEPARATOR_H // 2
                    self.assertTrue(any(near(shot.pixel(text_left + 20, yy), (128, 128, 128)) for yy in (mid - 1, mid)))
                    continue
                # The item's own cell of the strip, pixel for pixel.
                cx, cy = bx + (BAND - 16) // 2, top + (ITEM_H - 16) // 2
                same = sum(1 for u in range(16) for v in range(16)
                           if near(shot.pixel(cx + u, cy + v), strip.pixel(cell * 16 + u, v), 24))
                self.assertGreaterEqual(same, 250, f"cell {cell}: {same} of 256 pixels")
                # Its caption in black on the face.
                ink = shot.count(dark, (text_left, top + 3, w - (text_left - x) - 4, ITEM_H - 6))
                self.assertGreater(ink, 25, "no caption drawn")  # "(L).锁定系统" inks 35 of its pixels dark
                self.assertTrue(near(shot.pixel(x + w - 8, top + 2), FACE), "face under the caption")
        tops_red = shot.pixel(bx + 1, by + 1)[0]
        bottom_red = shot.pixel(bx + 1, tops[-1] + ITEM_H - 2)[0]
        self.assertGreater(tops_red, 200)
        self.assertLess(bottom_red, 40)

        # The item under the pointer: a red-to-black bar with white text.
        about = tops[1]
        self.s.move(x + w - 20, about + ITEM_H // 2)

        def lit():
            s = self.s.screenshot(region=(x, y, w, h))
            return s if reddish(s.pixel(text_left + 2, about + 2)) else None
        shot = self.s.wait_until(lit, 5, what="highlight")
        self.s.screenshot("highlight.png", region=(x, y, w, h))
        self.assertLess(sum(shot.pixel(x + w - 8, about + 2)), 120, "the bar ends dark")
        self.assertGreater(shot.count(lambda p: min(p) > 230, (text_left, about + 3, 80, ITEM_H - 6)), 20,
                           "white caption")
        self.assertTrue(near(shot.pixel(text_left + 2, tops[0] + 2), FACE), "only one item is lit")
        # A click elsewhere closes it without a choice.
        self.s.click(harness.SCREEN[0] - 50, harness.SCREEN[1] - 50)
        self.s.wait_until(self.no_menu, 5, what="menu closed by a click elsewhere")
        self.assertFalse(self.s.tree(MAIN)["visible"])
        self.assertTrue(self.app.running())

    def test_about_author_opens_from_the_menu(self):
        self.start()
        self.choose("(&A).关于作者")
        self.s.wait_window(ABOUT)
        self.s.click_control(ABOUT, "图形按钮2")
        self.s.wait_gone(ABOUT)

    @reads("ExitWindowsEx")
    def test_shutdown_asks_first_and_no_or_enter_changes_nothing(self):
        app = self.start()
        self.hide_main()
        for answer in ("否", "Enter"):
            with self.subTest(answer=answer):
                self.choose("(&U).关闭系统")
                box = self.s.wait_window(CONFIRM)
                self.assertEqual(self.s.control(CONFIRM, "编辑框1")["text"], "确定要立即\r\n关闭系统吗？")
                self.s.screenshot("question.png", region=tuple(box["rect"]))
                self.assertEqual(self.s.probe("focus")[1]["focus"]["name"], "图形按钮1", "否 has the focus")
                if answer == "否":
                    self.s.click_control(CONFIRM, "图形按钮1")
                else:
                    self.s.key("Return")
                self.s.wait_gone(CONFIRM)
        # The program has answered other clicks since: a request would be in the trace by now.
        self.s.click_tray_icon(0)
        self.wait_main_at(50, 50)
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

        self.choose("(&U).关闭系统")
        self.s.wait_window(CONFIRM)
        asked = harness.monotonic_raw()
        self.s.click_control(CONFIRM, "图形按钮3")
        call = app.wait_relay_call("ExitWindowsEx", timeout=15)[0]
        self.assertEqual(call.args, [EWX_POWEROFF | EWX_FORCE, SHTDN_REASON_FLAG_PLANNED])
        self.assertGreater(call.time, asked)
        self.assertIn(app.wait_for_exit(15), harness.ENDED_BY_SESSION)

    @reads("ExitWindowsEx", "Shell_NotifyIconW")
    def test_exit_item_ends_the_program_and_removes_the_icon(self):
        app = self.start()
        self.hide_main()
        self.choose("(&E).退出程序")
        self.assertEqual(app.wait_for_exit(15), 0)
        self.assertEqual(len(self.icon_calls(NIM_ADD)), 1)
        self.assertEqual(len(self.icon_calls(NIM_DELETE)), 1, "icon removed before the end")
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

    @reads("Shell_NotifyIconW",)
    def test_icon_is_added_again_when_the_taskbar_restarts(self):
        app = self.start()
        self.assertEqual(len(self.icon_calls(NIM_ADD)), 1)
        self.hide_main()
        self.s.probe("broadcast", "TaskbarCreated")
        self.s.wait_until(lambda: len(self.icon_calls(NIM_ADD)) == 2, 10, what="icon added again")
        # Wine's tray still had it and refuses the second add: the icon is updated instead.
        again = self.icon_calls(NIM_ADD)[1]
        if again.retval == 0:
            self.s.wait_until(lambda: any(c.time >= again.time for c in self.icon_calls(NIM_MODIFY)), 5,
                              what="icon updated")
        self.s.click_tray_icon(0)
        self.wait_main_at(50, 50)
        self.assertTrue(app.running())


class ExitQuestion(TrayTestCase):
    judges_time = False  # may run beside other tests (run_all.py --jobs)
    reads_calls = ("ExitWindowsEx", "Shell_NotifyIconW")

    def remaining(self) -> str:
        return self.s.control(MAIN, "现在时间标签3")["text"]

    def wait_counting(self) -> None:
        shown = self.remaining()
        self.s.wait_until(lambda: self.remaining() != shown and self.remaining().startswith(" 剩余时间：") or None, 5,
                          what="countdown counting")

    def test_exit_with_a_countdown_armed_asks_and_no_leaves_it_running(self):
        app = self.start()
        self.choose_mode("倒时单选框")
        self.s.click_control(MAIN, "编辑框2")
        self.s.type("10")
        self.click_main(COUNTDOWN_START)
        self.wait_counting()
        # Each way out asks, naming the countdown; 否 (also Enter, the default) leaves it counting.
        paths = [("退出", lambda: self.click_main(EXIT_BUTTON)), ("×", lambda: self.click_main(CLOSE_BUTTON)),
                 ("退出程序", lambda: self.choose("(&E).退出程序"))]
        for what, leave in paths:
            with self.subTest(path=what):
                leave()
                box = self.s.wait_window(CONFIRM)
                question = self.s.control(CONFIRM, "编辑框1")["text"]
                self.assertRegex(question, r"^倒计时 \d\d:\d\d:\d\d 关闭系统\r\n当前有任务在等待\r\n执行，退出将取消它。\r\n继续吗？$")
                if what == "退出":
                    self.s.screenshot("exit_question.png", region=tuple(box["rect"]))
                    main = self.main_window()["rect"]
                    self.assertEqual(box["rect"][:2], [main[0] + 58, main[1] + 40], "placed beside MainWindow")
                self.assertEqual(self.s.probe("focus")[1]["focus"]["name"], "图形按钮1", "否 has the focus")
                if what == "×":
                    self.s.key("Return")
                else:
                    self.s.click_control(CONFIRM, "图形按钮1")
                self.s.wait_gone(CONFIRM)
                self.wait_counting()
                self.assertTrue(app.running())
        ctrls = self.s.controls(MAIN)
        self.assertEqual([ctrls[f]["enabled"] for f in ("编辑框1", "编辑框2", "编辑框3")], [False] * 3, "still armed")
        # 是: the program ends at once, the icon taken away first, nothing requested.
        self.click_main(EXIT_BUTTON)
        self.s.wait_window(CONFIRM)
        self.s.click_control(CONFIRM, "图形按钮3")
        self.assertEqual(app.wait_for_exit(15), 0)
        self.assertEqual(len(self.icon_calls(NIM_DELETE)), 1, "icon removed before the end")
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])


class HeldPresses(TrayTestCase):
    judges_time = False

    def test_after_hide_window_on_the_press_the_window_brought_back_takes_the_next_click(self):
        # 隐藏窗口 hides the window on the press; the hand lets go over whatever lies beneath.
        for back in ("icon", "(&O).打开程序"):
            with self.subTest(back=back):
                self.start(relay=False)
                self.s.click_control(MAIN, "超级按钮2")
                self.s.wait_until(lambda: self.s.control(MAIN, "外形框1")["local"][1] == 44 or None, 5,
                                  what="command panel open")
                self.s.click_control(MAIN, "超级按钮11")
                self.s.wait_until(lambda: not self.s.tree(MAIN)["visible"], 5, what="MainWindow hidden")
                if back == "icon":
                    self.s.click_tray_icon(0)
                    self.wait_main_at(50, 50)
                else:
                    self.choose(back)
                    self.wait_main_at(100, 100)
                self.s.click_control(MAIN, "注销")
                self.s.wait_until(lambda: self.s.control(MAIN, "注销")["checked"] == 1, 5, what="注销 checked")
                self.assertTrue(self.s.tree(MAIN)["visible"], "the click hid the window again")
                focus = self.s.probe("focus")[1]["focus"]
                self.assertEqual(focus and focus["name"], "注销")


class PowerWarning(TrayTestCase):
    reads_calls = ("ExitWindowsEx", "Shell_NotifyIconW")

    def test_balloon_at_arming_and_the_request_keeps_its_second(self):
        app = self.start()
        target = safe_target(8.0)
        self.enter_target(str(target.hour), str(target.minute), str(target.second))
        before = harness.monotonic_raw()
        self.click_main(START_BUTTON)
        # Less than a minute ahead: the balloon is asked for at arming.
        self.s.wait_until(lambda: [c for c in self.icon_calls(NIM_MODIFY) if c.time > before], 5,
                          what="balloon asked for")
        # Wine's tray (a process of its own) shows it as a balloon tooltip after a moment.
        tip = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == "tooltips_class32"
                                         and w["visible"] and w["rect"][2] > 100], 6, what="balloon shown")[0]
        x, y, w, h = tip["rect"]
        shot = self.s.screenshot("balloon.png", region=(max(0, x - 10), max(0, y - 10), w + 20, h + 20))
        self.assertGreater(shot.count(dark, (x, y, w, h)), 200, "balloon without text")

        call = app.wait_relay_call("ExitWindowsEx", timeout=20)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.0, f"fired {late:+.3f} s from its target {target:%H:%M:%S}")


if __name__ == "__main__":
    unittest.main()
