"""An armed power action happens once, at its moment, or is clearly dropped:
the real program stopped across its target, its wall clock stepped past it,
the mode dialog while armed, a double click on 开始, a zero countdown, and the
remaining-time line. Standby targets leave the program running (Wine's
SetSuspendState suspends nothing), so every request can be counted."""

from __future__ import annotations

import datetime as dt
import os
import re
import signal
import time
import unittest
from pathlib import Path

import harness
from harness import EWX_FORCE, EWX_POWEROFF, NIM_MODIFY, reads
from program import COUNTDOWN_START, MAIN, MODE_DIALOG, START_BUTTON, safe_target, wall_time
from test_tray import CONFIRM, TrayTestCase

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
MISSED = re.compile(r"^ 剩余时间：已错过 (\d\d:\d\d:\d\d)，已取消$")
# Typing three fields and pressing 开始 takes a few seconds under Wine, many more on a busy machine.
LEAD = 20.0
BOX_LEAD = 30.0  # the warning box opens this long before the moment


class Armed(TrayTestCase):
    reads_calls = ("ExitWindowsEx", "SetSuspendState", "Shell_NotifyIconW")

    def arm(self, target: dt.datetime, power: str = "待机") -> None:
        """Chooses the first page's power action, types the target and presses 开始."""
        if power != "关机":
            self.s.click_control(MAIN, power)
            self.s.wait_until(lambda: self.s.control(MAIN, power)["checked"] == 1, 5, what=f"{power} chosen")
        self.enter_target(str(target.hour), str(target.minute), str(target.second))
        if time.time() > target.timestamp() - 1:
            self.skipTest("typed too late to arm before the target; raise LEAD")
        self.click_main(START_BUTTON)
        self.wait_fields_enabled(False)
        with open(self.artifacts / "timing.txt", "a") as f:  # what LEAD left to spare
            f.write(f"armed {target.timestamp() - time.time():.1f} s before {target:%H:%M:%S}\n")

    def unix_pid(self, app: harness.App) -> int:
        """The Linux process that runs oravix.exe: the one Wine was started as."""
        with open(f"/proc/{app.pid}/cmdline", "rb") as f:
            self.assertIn(b"oravix.exe", f.read())
        return app.pid

    def start_on_faketime(self) -> tuple[harness.App, Path]:
        """The program with its own wall clock, moved by writing an offset to the file returned;
        its tick count is not."""
        offset = self.s.test_dir / "faketime"
        offset.write_text("+0\n")
        env = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME_TIMESTAMP_FILE": str(offset), "FAKETIME_NO_CACHE": "1",
               "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        return self.start(env=env), offset

    def sleep_until(self, when: float) -> None:
        time.sleep(max(0.0, when - time.time()))

    def line(self) -> str:
        return self.s.control(MAIN, "剩余时间标签")["text"]

    def test_stopped_across_a_standby_target(self):
        # Stopped 7 s: the moment is seen 5 s late and kept. Stopped 70 s: seen 68 s late, dropped.
        # Stopped in its last second, once its tick is aimed at the moment: seen on waking.
        for before, stopped, fires in [(2.0, 7.0, True), (2.0, 70.0, False), (0.5, 3.0, True)]:
            with self.subTest(before=before, stopped=stopped):
                app = self.start()
                target = safe_target(LEAD)
                self.arm(target)
                pid = self.unix_pid(app)
                stop_at = target.timestamp() - before
                if time.time() > stop_at - 0.2:
                    self.skipTest("armed too late to stop the program before its target; raise LEAD")
                self.sleep_until(stop_at)
                os.kill(pid, signal.SIGSTOP)
                try:
                    self.sleep_until(stop_at + stopped)
                finally:
                    os.kill(pid, signal.SIGCONT)
                resumed = time.time()
                if fires:
                    call = app.wait_relay_call("SetSuspendState", timeout=10)[0]
                    seen = wall_time(call.time) - resumed
                    self.assertLess(seen, 3.0, f"standby requested {seen:+.2f} s after the program ran again")
                    time.sleep(3)
                    self.assertEqual(len(app.relay_calls("SetSuspendState")), 1)
                else:
                    text = self.s.wait_until(lambda: MISSED.match(self.line()), 10, what="missed line").group(1)
                    self.assertEqual(text, f"{target:%H:%M:%S}")
                    time.sleep(3)
                    self.assertEqual(app.relay_calls("SetSuspendState"), [])
                    self.wait_fields_enabled(True)
                self.assertTrue(app.running())
                app.kill()

    def test_wall_clock_stepped_an_hour_past_the_target(self):
        app, offset = self.start_on_faketime()
        target = safe_target(LEAD)
        self.arm(target)
        before = harness.monotonic_raw()
        offset.write_text("+3600\n")
        text = self.s.wait_until(lambda: MISSED.match(self.line()), 10, what="missed line").group(1)
        self.assertEqual(text, f"{target:%H:%M:%S}")
        # The notification area is asked for a balloon that says the same.
        self.s.wait_until(lambda: [c for c in self.icon_calls(NIM_MODIFY) if c.time > before], 5,
                          what="balloon asked for")
        self.sleep_until(target.timestamp() + 3)
        self.assertEqual(app.relay_calls("SetSuspendState"), [])
        self.assertTrue(app.running())

    def test_wall_clock_stepped_in_the_last_second(self):
        # The tick is aimed at the moment by then; the program's own wall clock still says
        # when it has come. Back 5 s: requested when that clock reaches the target, never
        # before. On an hour: seen missed, dropped.
        for step, fires in [(-5, True), (3600, False)]:
            with self.subTest(step=step):
                app, offset = self.start_on_faketime()
                target = safe_target(LEAD)
                self.arm(target)
                self.sleep_until(target.timestamp() - 0.5)
                if time.time() > target.timestamp() - 0.3:
                    self.skipTest("armed too late to step the clock in the target's last second; raise LEAD")
                offset.write_text(f"{step:+d}\n")
                if fires:
                    own = target.timestamp() - step  # the target on the program's clock
                    call = app.wait_relay_call("SetSuspendState", timeout=-step + 10)[0]
                    late = wall_time(call.time) - own
                    self.assertTrue(0 <= late < 1.5, f"requested {late:+.3f} s from the target on its own clock")
                    time.sleep(2)
                    self.assertEqual(len(app.relay_calls("SetSuspendState")), 1)
                else:
                    text = self.s.wait_until(lambda: MISSED.match(self.line()), 10, what="missed line").group(1)
                    self.assertEqual(text, f"{target:%H:%M:%S}")
                    self.sleep_until(target.timestamp() + 2)
                    self.assertEqual(app.relay_calls("SetSuspendState"), [])
                self.assertTrue(app.running())
                app.kill()

    @reads("SetWindowTextW")
    def test_the_request_comes_as_its_second_begins(self):
        # Before the clock line shows the target's second: the request is aimed at the
        # moment itself, not at the second clock's tick just after it, and comes first.
        app = self.start()
        target = safe_target(LEAD)
        self.arm(target)
        call = app.wait_relay_call("SetSuspendState", timeout=LEAD + 20)[0]
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.0, f"requested {late:+.3f} s from its target {target:%H:%M:%S}")
        shown = f"{target:%Y-%m-%d %H:%M:%S}"
        self.s.wait_until(lambda: shown in self.s.control(MAIN, "现在时间标签")["text"] or None, 5,
                          what="the clock line shows the target's second")
        writes = [c for c in app.relay_calls("SetWindowTextW") if shown in c.line and " ret=14" in c.line]
        self.assertTrue(writes, "the clock line's write of the target's second is not in the trace")
        self.assertLess(call.time, writes[0].time, f"requested after {writes[0].line}")

    def test_mode_dialog_asks_before_dropping_what_is_armed_and_no_keeps_it(self):
        app = self.start()
        # The dialogs are answered before the warning box opens, half a minute before the target.
        target = safe_target(LEAD + 15 + BOX_LEAD)
        self.arm(target, power="关机")
        self.open_mode_dialog()
        self.s.click_control(MODE_DIALOG, "倒时单选框")
        self.s.wait_until(lambda: self.s.control(MODE_DIALOG, "倒时单选框").get("checked") == 1 or None, 5,
                          what="倒计时 checked")
        self.s.click_control(MODE_DIALOG, "图形按钮1")
        self.s.wait_window(CONFIRM, timeout=10, app=app)
        question = self.s.control(CONFIRM, "编辑框1")["text"]
        self.assertEqual(question, f"{target:%H:%M:%S} 关闭系统\r\n当前有任务在等待\r\n执行，切换将取消它。\r\n继续吗？")
        self.s.screenshot("question.png", region=tuple(self.s.tree(CONFIRM)["rect"]))
        self.s.click_control(CONFIRM, "图形按钮1")  # 否
        self.s.wait_gone(CONFIRM, 10)
        # The choice was not applied: the dialog is still open, the first page still armed.
        self.assertTrue(self.s.tree(MODE_DIALOG)["visible"])
        self.s.click_control(MODE_DIALOG, "图形按钮2")
        self.s.wait_gone(MODE_DIALOG, 10)
        self.assertEqual(self.fields_enabled(), dict.fromkeys(self.fields_enabled(), False))
        self.assertEqual(self.s.control(MAIN, "时编辑框")["text"], str(target.hour))
        if time.time() > target.timestamp() - BOX_LEAD:
            self.skipTest("answered after the warning box opened; raise LEAD")
        call = app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 20 + BOX_LEAD)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.0, f"fired {late:+.3f} s from its target {target:%H:%M:%S}")

    def test_double_click_on_start_in_the_target_second_requests_once(self):
        app = self.start()
        target = safe_target(LEAD)
        self.s.click_control(MAIN, "待机")
        self.enter_target(str(target.hour), str(target.minute), str(target.second))
        self.s.move_to_control(MAIN, START_BUTTON)
        if time.time() > target.timestamp():
            self.skipTest("typed after the target; raise LEAD")
        self.sleep_until(target.timestamp() + 0.1)
        for _ in range(2):  # a hand's double click: two short presses
            self.s.xdotool("mousedown", "1", "sleep", "0.05", "mouseup", "1", "sleep", "0.05")
        app.wait_relay_call("SetSuspendState", timeout=10, what="standby asked by the presses in the target second")
        time.sleep(3)  # and no second request comes
        self.assertEqual(len(app.relay_calls("SetSuspendState")), 1)
        # A second press that came after the target second is refused as earlier.
        if not self.no_message_box():
            _, text = self.message_box()
            self.assertEqual(text, "小于当前时间")
            self.s.key("Return")
        self.assertTrue(app.running())

    def test_zero_countdown_is_refused(self):
        app = self.start()
        self.choose_mode("倒时单选框")
        for field in ("编辑框1", "编辑框2", "编辑框3"):
            self.s.click_control(MAIN, field)
            self.s.type("0")
        self.s.wait_until(lambda: all(self.s.control(MAIN, f)["text"] == "0" for f in ("编辑框1", "编辑框2", "编辑框3")),
                          5, what="zeros typed")
        self.click_main(COUNTDOWN_START)
        _, text = self.message_box()
        self.assertEqual(text, "时间输入错误")
        self.s.key("Return")
        self.s.wait_until(self.no_message_box, 5, what="message box closed")
        time.sleep(3)
        self.assertTrue(self.s.control(MAIN, "编辑框1")["enabled"])
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())

    def test_remaining_time_is_the_true_duration_and_cancel_says_so(self):
        ahead = 44 * 60 + 50
        now = dt.datetime.now()
        if (now + dt.timedelta(seconds=ahead + 30)).date() != now.date():
            self.skipTest("the target would fall on the next day")
        app = self.start()
        target = safe_target(ahead)
        self.arm(target, power="关机")
        text = self.s.wait_until(lambda: re.match(r"^ 剩余时间：(\d+)时(\d+)分(\d+)秒$", self.line()), 5,
                                 what="remaining time shown")
        h, m, s = map(int, text.groups())
        shown = h * 3600 + m * 60 + s
        self.assertEqual((h, m // 10), (0, 4), text.group(0))  # " 剩余时间：0时44分5x秒" or 4x秒
        self.assertLessEqual(abs(shown - (target.timestamp() - time.time())), 2.5, text.group(0))
        self.choose("(&C).取消设置")
        self.s.wait_text(MAIN, "剩余时间标签", " 剩余时间：已取消")
        self.wait_fields_enabled(True)
        time.sleep(2)
        self.assertEqual(self.line(), " 剩余时间：已取消")
        self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main()
