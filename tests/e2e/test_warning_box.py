"""The last warning before a forced power action: PowerWarningBox floats at the
bottom-right corner half a minute ahead, counts down without taking the focus
from where the user types, and 取消 or 推迟10分钟 keeps the action from coming;
left alone, the action comes on its second with the box open."""

from __future__ import annotations

import datetime as dt
import re
import time
import unittest

import harness
from harness import ES_CONTINUOUS, ES_SYSTEM_REQUIRED, EWX_FORCE, EWX_POWEROFF
from program import COUNTDOWN_START, MAIN, wall_time
from test_tray import TrayTestCase

BOX = "Oravix.PowerWarningBox"
COUNT = re.compile(r"^将在 (\d+) 秒后关闭系统$")
LINE = re.compile(r"^ 剩余时间：0时(\d+)分(\d+)秒后执行$")
NOTEPAD = "Notepad"
LENGTH = 40  # the countdown, in seconds; it fires on its 42nd tick


class WarningBox(TrayTestCase):
    reads_calls = ("SetThreadExecutionState", "UpdateWindow", "ExitWindowsEx")

    def arm_countdown(self, notepad: bool = True) -> float:
        """A countdown of 0,0,40 with 关机, while the user types into Notepad; when it was armed."""
        self.start()
        self.choose_mode("倒时单选框")
        self.s.click_control(MAIN, "编辑框3")
        self.s.type(str(LENGTH))
        self.s.wait_until(lambda: self.s.control(MAIN, "编辑框3")["text"] == str(LENGTH) or None, 5, what="typed")
        since = harness.monotonic_raw()
        self.click_main(COUNTDOWN_START)
        # The program's own moment of arming: it keeps the system awake (its ticks set no timer).
        armed = self.s.wait_until(lambda: [c for c in self.app.relay_calls("SetThreadExecutionState")
                                           if c.time >= since and c.args[0] == ES_SYSTEM_REQUIRED | ES_CONTINUOUS],
                                  10, what="countdown armed")[0]
        if not notepad:
            return wall_time(armed.time)
        # Notepad would lie over MainWindow: it comes once the countdown runs.
        self.s.launch("notepad", name="notepad")
        x, y, w, h = self.s.wait_window(NOTEPAD, timeout=20)["rect"]
        self.s.click(x + w // 2, y + h // 2)
        self.s.type("abc")
        return wall_time(armed.time)

    def notepad_text(self) -> str:
        def edits(node):
            if node["class"].lower() == "edit":
                yield node
            for child in node.get("children", []):
                yield from edits(child)
        found = list(edits(self.s.tree(NOTEPAD)))
        return found[0]["text"] if found else ""

    def wait_box(self, armed: float) -> dict:
        box = self.s.wait_window(BOX, timeout=LENGTH)
        hwnd = int(box["hwnd"], 16)
        # Its first UpdateWindow: the program's own moment, whatever the load does to the probe.
        shown = self.s.wait_until(lambda: [c for c in self.app.relay_calls("UpdateWindow")
                                           if c.args and c.args[0] == hwnd], 10, what="box painted")[0]
        opened = wall_time(shown.time) - armed
        # At 30 s left, on the tick that shows it, or a late tick after.
        self.assertTrue(LENGTH + 2 - 30 - 0.5 < opened < LENGTH + 2 - 30 + 1.5, f"opened {opened:.2f} s after arming")
        return box

    def count(self) -> int:
        text = self.s.control(BOX, "编辑框1")["text"]
        m = COUNT.match(text)
        self.assertTrue(m, text)
        return int(m.group(1))

    def tooltip(self) -> str:
        """The icon's tooltip, as Wine's tray shows it under the pointer."""
        x, y = self.s.tray_icon_point()
        for dx in (-3, 0, 1):  # moved over the icon, then resting on it
            self.s.move(x + dx, y)
            time.sleep(0.2)
        tips = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == "tooltips_class32"
                                          and w["visible"] and w["text"].startswith("Oravix")], 10,
                                 what="tooltip shown")
        x, y, w, h = tips[0]["rect"]
        self.s.screenshot("tooltip.png", region=(max(0, x - 10), max(0, y - 10), w + 20, h + 20))
        self.s.move(harness.SCREEN[0] - 1, harness.SCREEN[1] - 1)
        return tips[0]["text"]

    def test_box_floats_counts_and_cancel_keeps_the_action_from_coming(self):
        armed = self.arm_countdown()
        box = self.wait_box(armed)
        self.assertTrue(self.s.wait_until(lambda: self.notepad_text() == "abc" or None, 5, what="typing kept"))
        # Top-most at the bottom-right corner, the focus still in Notepad.
        self.assertTrue(box["topmost"])
        x, y, w, h = box["rect"]
        self.assertEqual((w, h), (250, 141))
        self.assertTrue(harness.SCREEN[0] - 40 < x + w <= harness.SCREEN[0], box["rect"])
        self.assertTrue(harness.SCREEN[1] - 80 < y + h <= harness.SCREEN[1], box["rect"])
        focus = self.s.probe("focus")[1]
        self.assertEqual(focus["foreground"]["class"], NOTEPAD)
        self.s.type("def")
        self.s.wait_until(lambda: self.notepad_text() == "abcdef" or None, 5, what="typing goes on into Notepad")
        # Counting down.
        first = self.count()
        self.assertLessEqual(first, 30)
        self.s.wait_until(lambda: self.count() < first, 3, what=f"the box's count down from {first}")
        self.s.screenshot("warning_box.png", region=(x - 10, y - 10, w + 20, h + 20))
        self.s.screenshot("screen_with_box.png")

        self.s.click_control(BOX, "图形按钮1")  # 取消
        self.s.wait_gone(BOX, 5)
        self.s.wait_text(MAIN, "现在时间标签3", " 剩余时间：已取消")
        time.sleep(max(0.0, armed + LENGTH + 2 + 5 - time.time()))
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])

    def test_postpone_moves_the_end_ten_minutes_and_nothing_comes_at_the_old_one(self):
        armed = self.arm_countdown(notepad=False)  # it would hide the tray's window
        self.wait_box(armed)
        old_end = armed + LENGTH + 2
        self.s.click_control(BOX, "图形按钮3")  # 推迟10分钟
        self.s.wait_gone(BOX, 5)
        # The line and the icon's tooltip show the new end.
        def moved():
            m = LINE.match(self.s.control(MAIN, "现在时间标签3")["text"])
            return m if m and int(m.group(1)) >= 9 else None
        line = self.s.wait_until(moved, 5, what="remaining time moved")
        left = int(line.group(1)) * 60 + int(line.group(2))
        self.assertAlmostEqual(time.time() + left + 1, old_end + 600, delta=3.5)
        tip = re.match(r"^Oravix  倒计时：将在 (\d\d:\d\d:\d\d) 关闭系统$", self.tooltip())
        self.assertTrue(tip)
        shown = dt.datetime.combine(dt.date.today(), dt.time.fromisoformat(tip.group(1))).timestamp()
        if shown < time.time():
            shown += 86400  # past midnight
        self.assertAlmostEqual(shown, old_end + 600, delta=1.5)
        time.sleep(max(0.0, old_end + 5 - time.time()))
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])
        self.assertFalse([w for w in self.s.windows() if w["class"] == BOX])

    def test_left_alone_the_action_comes_on_its_second_with_the_box_open(self):
        armed = self.arm_countdown()
        self.wait_box(armed)
        self.s.wait_until(lambda: self.count() <= 2 or None, 35, what="the last seconds")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=10)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        late = wall_time(call.time) - (armed + LENGTH + 2)
        self.assertTrue(-0.5 < late < 1.0, f"fired {late:+.3f} s from its second")


if __name__ == "__main__":
    unittest.main()
