"""Nothing fires that was not armed: the third page's tasks waiting on a program
or a box own the power choice they fired with, orders and cancels given meanwhile
act on what is armed, an ordered clock time is not held by a box, a warning box's
取消 drops only its own schedule, and a countdown measures a duration whatever the
wall clock does or another program says of a sleep."""

from __future__ import annotations

import datetime as dt
import os
import re
import shutil
import signal
import time
import unittest
from pathlib import Path

import harness
from harness import ES_CONTINUOUS, ES_SYSTEM_REQUIRED, EWX_FORCE, EWX_REBOOT
from program import MAIN, safe_target, wall_time
from test_armed import FAKETIME_LIB
# The base class only: importing a class with tests would run them here again.
from test_command_line import OrdersTestCase

LEAD = 20.0
TASK = "Oravix.TestTask"
REMINDER = "Oravix.ReminderBox"
INFO = "Oravix.InfoBox"
BOX = "Oravix.PowerWarningBox"
# The old fault made its request 0.3-0.6 s after the last box closed; a late tick on a busy machine is covered.
QUIET = 3.0
# " 剩余时间：1时0分29秒后执行"
LEFT = re.compile(r"^ 剩余时间：(\d+)时(\d+)分(\d+)秒后执行$")


def wake_notice() -> Path:
    """The fixture that posts the system's notices of waking (fixtures/wake_notice.cpp)."""
    return harness.fixture_exe("wake_notice.exe")


class FiresOnlyArmed(OrdersTestCase):
    reads_calls = ("ExitWindowsEx", "SetSuspendState")

    def power_calls(self, app: harness.App) -> list:
        return app.relay_calls("ExitWindowsEx") + app.relay_calls("SetSuspendState")

    def arm_third_page(self, *, program: bool = False, reminder: bool = False) -> dt.datetime:
        """其他任务 with a program or a reminder, armed LEAD ahead, as a user does it."""
        self.choose_mode("其他单选框")
        if program:
            shutil.copy(harness.task_exe(), self.s.prefix / "drive_c" / "task.exe")
            self.type_into("运行程序编辑框", "C:\\task.exe")
            self.s.click_control(MAIN, "运行程序选择框")
            self.s.wait_until(lambda: self.s.control(MAIN, "运行程序选择框")["checked"] == 1, 5, what="program ticked")
        if reminder:
            self.type_into("窗口内容编辑框", "该休息了")
            self.s.click_control(MAIN, "弹出窗口选择框")
            self.s.wait_until(lambda: self.s.control(MAIN, "弹出窗口选择框")["checked"] == 1, 5, what="reminder ticked")
        # Three fields typed and checked take long on a busy machine: more lead than an order needs.
        target = safe_target(LEAD + 10)
        for field, value in zip(("时编辑框1", "分编辑框1", "秒编辑框1"), (target.hour, target.minute, target.second)):
            self.type_into(field, str(value))
        if time.time() > target.timestamp() - 1:
            self.skipTest("typed too late to arm before the target; raise LEAD")
        self.s.click_control(MAIN, "定时图形按钮")
        self.wait_fields_enabled(False, timeout=10)
        with open(self.artifacts / "timing.txt", "a") as f:  # what LEAD left to spare
            f.write(f"armed {target.timestamp() - time.time():.1f} s before {target:%H:%M:%S}\n")
        return target

    def close_reminder_box(self) -> float:
        """Closed by hand; when it went. The order cleared the third page, so InfoBox does not follow."""
        self.s.click_control(REMINDER, "图形按钮1")
        self.s.wait_gone(REMINDER, 10)
        return time.time()

    def assert_no_request_after(self, app: harness.App, since: float) -> None:
        time.sleep(max(0.0, since + QUIET - time.time()))
        self.assertEqual(self.power_calls(app), [])
        self.assertTrue(app.running())

    def test_mode_dialog_while_the_program_runs_adds_no_power_request(self):
        app = self.start()
        self.arm_third_page(program=True)
        self.s.wait_window(TASK, timeout=LEAD + 10)
        # 定时 with nothing armed asks nothing and checks the first page's 关机.
        self.choose_mode("定时单选框")
        self.assertEqual(self.s.control(MAIN, "关机")["checked"], 1)
        self.s.click_control(TASK, "结束")
        self.s.wait_gone(TASK, 10)
        self.assert_no_request_after(app, time.time())

    def test_orders_and_cancels_while_the_reminder_is_open(self):
        later = (dt.datetime.now() + dt.timedelta(hours=1)).replace(microsecond=0)
        if later.date() != dt.date.today():
            self.skipTest("an hour later falls on the next day")
        for how in ("order", "取消设置", "/cancel"):
            with self.subTest(how=how):
                app = self.start()
                self.arm_third_page(reminder=True)
                self.s.wait_window(REMINDER, timeout=LEAD + 10, app=app)
                self.assertEqual(self.order("/shutdown", f"{later:%H:%M:%S}"), (0, ""))
                if how == "取消设置":
                    self.choose("(&C).取消设置")
                elif how == "/cancel":
                    self.assertEqual(self.order("/cancel")[0], 0)
                if how != "order":
                    self.s.wait_text(MAIN, "剩余时间标签", " 剩余时间：已取消")
                closed = self.close_reminder_box()
                self.assert_no_request_after(app, closed)
                self.assertEqual([w for w in self.s.windows(all=True) if w["class"] == INFO], [])
                # The order stays armed for its own moment, unless it was cancelled.
                self.assertEqual(self.s.control(MAIN, "时编辑框")["enabled"], how != "order")
                app.kill()

    def test_ordered_standby_comes_on_its_second_with_a_reminder_ticked(self):
        app = self.start()
        self.choose_mode("其他单选框")
        self.type_into("窗口内容编辑框", "该休息了")
        self.s.click_control(MAIN, "弹出窗口选择框")
        self.s.wait_until(lambda: self.s.control(MAIN, "弹出窗口选择框")["checked"] == 1, 5, what="reminder ticked")
        target = safe_target(LEAD)
        self.assertEqual(self.order("/standby", f"{target:%H:%M:%S}"), (0, ""))
        self.assertEqual(self.s.control(MAIN, "弹出窗口选择框")["checked"], 0)
        call = app.wait_relay_call("SetSuspendState", timeout=LEAD + 20)[0]
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.5, f"requested {late:+.2f} s from its target {target:%H:%M:%S}")
        self.assertEqual([w for w in self.s.windows(all=True) if w["class"] == REMINDER], [])

    def test_cancel_in_the_countdowns_box_leaves_the_clock_time(self):
        app = self.start()
        target = safe_target(LEAD + 8)
        self.assertEqual(self.order("/shutdown", f"{target:%H:%M:%S}"), (0, ""))
        self.assertEqual(self.order("/standby", "+0:00:10"), (0, ""))
        self.s.wait_window(BOX, timeout=10, app=app)
        self.s.wait_until(lambda: "进入待机" in self.s.control(BOX, "编辑框1")["text"] or None, 5,
                          what="the box warns of the countdown")
        self.s.click_control(BOX, "图形按钮1")  # 取消
        self.s.wait_text(MAIN, "现在时间标签3", " 剩余时间：已取消")
        self.assertFalse(self.s.control(MAIN, "时编辑框")["enabled"], "the clock time was dropped too")
        call = app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 30)[0]
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.5, f"requested {late:+.2f} s from its target {target:%H:%M:%S}")
        self.assertEqual(app.relay_calls("SetSuspendState"), [])


class CountdownClock(OrdersTestCase):
    """The running copy's own wall clock is moved (libfaketime); its tick count is not."""
    reads_calls = ("SetSuspendState", "SetThreadExecutionState", "ExitWindowsEx")

    def start_with_clock(self, offset: str, extra: dict[str, str] | None = None) -> tuple[harness.App, object]:
        clock = self.s.test_dir / "faketime"
        clock.write_text(offset + "\n")
        env = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME_TIMESTAMP_FILE": str(clock), "FAKETIME_NO_CACHE": "1",
               "FAKETIME_DONT_FAKE_MONOTONIC": "1", **(extra or {})}
        return self.start(env=env), clock

    def order_a_minute(self, app: harness.App) -> harness.RelayCall:
        """/standby +0:01:00 from a console; the program's own call that armed it (the system kept
        awake, as the countdown starts), once the caption ticks. Timed from the program, not from
        when a busy probe saw the caption."""
        armed = self.armed_by(app, "/standby", "+0:01:00")
        self.s.wait_until(lambda: self.s.tree(MAIN)["text"] in {"60", "59"} or None, 10, what="countdown ticking")
        return armed

    def test_wall_clock_stepped_59_s_forward_does_not_shorten_it(self):
        app, clock = self.start_with_clock("+0")
        armed = self.order_a_minute(app)
        self.s.wait_until(lambda: harness.monotonic_raw() - armed.time >= 20 or None, 30,
                          what="20 s into the countdown")
        clock.write_text("+59\n")
        self.check_on_its_tick(app, armed)

    def test_spring_forward_does_not_shorten_it(self):
        # The running copy's local time starts just before a daylight-saving change (02:00 → 03:00).
        app, clock = self.start_with_clock("@2026-03-08 01:59:35", {"TZ": "America/New_York"})
        shown = self.s.control(MAIN, "现在时间标签")["text"]
        if "2026-03-08 01:59" not in shown:
            self.skipTest(f"Wine did not take the faked local time: {shown!r}")
        armed = self.order_a_minute(app)
        self.s.wait_until(lambda: "2026-03-08 03:0" in self.s.control(MAIN, "现在时间标签")["text"] or None, 60,
                          what="the clock sprang forward")
        self.check_on_its_tick(app, armed)

    def post_wake_notices(self) -> None:
        """Another program of the user posts both notices of waking to Oravix's windows."""
        sender = self.s.launch(wake_notice(), name="wake")
        code = sender.wait_for_exit(30)
        self.assertEqual(code, 0, sender.stdout())
        self.assertRegex(sender.stdout(), r"windows=[1-9]\d* posted=[1-9]")

    def seconds_left(self) -> int:
        """What the countdown's line shows is left; its caption says the same."""
        seen = []
        def read():
            line, caption = self.s.control(MAIN, "现在时间标签3")["text"], self.s.tree(MAIN)["text"]
            seen[:] = [line, caption]
            m = LEFT.match(line)
            if not m:
                return None
            left = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))
            return left if caption == str(left) else None  # a tick between the two reads: read again
        try:
            return self.s.wait_until(read, 10, interval=0.1, what="the countdown's line and caption")
        except TimeoutError:
            self.fail(f"no remaining time shown: line {seen[0]!r}, caption {seen[1]!r}")

    def order_countdown(self, app: harness.App, *order: str) -> float:
        """The order from a console; when its first tick was due (wall seconds), a second after the
        program's own call that armed it: timed from the program, not from a busy probe."""
        return wall_time(self.armed_by(app, *order).time) + 1

    def armed_by(self, app: harness.App, *order: str) -> harness.RelayCall:
        """The order from a console; the program's own call as it armed the countdown: the system
        kept awake (nothing else is armed here). Its ticks are the window's second clock's, which
        sets no timer of its own."""
        since = harness.monotonic_raw()
        self.assertEqual(self.order(*order), (0, ""))
        return self.s.wait_until(lambda: [c for c in app.relay_calls("SetThreadExecutionState") if c.time >= since
                                          and c.args[0] == ES_SYSTEM_REQUIRED | ES_CONTINUOUS], 10,
                                 what="countdown armed")[0]

    def assert_left(self, total: int, first: float) -> None:
        # The first tick shows the whole length; a late tick on a busy machine may lag a second or two.
        # The reading itself takes time on a busy machine: what it shows lies between before and after.
        before = time.time()
        left = self.seconds_left()
        after = time.time()
        lowest, highest = total - (after - first) - 1.5, total - (before - first) + 2.5
        self.assertTrue(lowest <= left <= highest,
                        f"{left} s shown left, {lowest:.1f} to {highest:.1f} s expected (read from "
                        f"{before - first:.1f} to {after - first:.1f} s after the first tick)")

    def test_wall_clock_stepped_an_hour_and_a_wake_notice_from_another_program(self):
        app, clock = self.start_with_clock("+0")
        first = self.order_countdown(app, "/restart", "+1:00:30")
        hour = self.s.control(MAIN, "现在时间标签")["text"]
        clock.write_text("+3600\n")
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签")["text"] != hour or None, 10,
                          what="the clock line stepped")
        # As observed: the notice a second or two after the step, then one more with no step.
        self.post_wake_notices()
        self.assert_left(3630, first)
        self.post_wake_notices()
        self.assert_left(3630, first)
        # The old fault had it request the restart some 30 s after arming.
        quiet_until = first + 45
        self.s.wait_until(lambda: app.relay_calls("ExitWindowsEx") or time.time() > quiet_until or None, 60,
                          what="45 s into the countdown")
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assert_left(3630, first)
        self.assertTrue(app.running())

    def test_stopped_across_a_forward_step_with_a_wake_notice_queued(self):
        app, clock = self.start_with_clock("+0")
        with open(f"/proc/{app.pid}/cmdline", "rb") as f:
            self.assertIn(b"oravix.exe", f.read())
        first = self.order_countdown(app, "/restart", "+0:02:00")
        self.s.wait_until(lambda: time.time() - first >= 15 or None, 30, what="15 s into the countdown")
        os.kill(app.pid, signal.SIGSTOP)
        try:
            stopped = time.time()
            clock.write_text("+3600\n")  # as a spring forward would, while it could not look
            self.post_wake_notices()  # queued for it
            time.sleep(max(0.0, stopped + 10 - time.time()))  # stopped 10 s in all
        finally:
            os.kill(app.pid, signal.SIGCONT)
        self.assert_left(120, first)
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertEqual(self.s.control(MAIN, "现在时间标签3")["text"].find("已错过"), -1)
        call = app.wait_relay_call("ExitWindowsEx", timeout=150)[0]
        self.assertEqual(call.args[0] & ~EWX_FORCE, EWX_REBOOT)
        # The request is on the 122nd tick after arming, 121 s after the first; a late tick may add one.
        after = wall_time(call.time) - first
        self.assertTrue(120.5 <= after <= 123.5, f"restart requested {after:.2f} s after the first tick")

    def check_on_its_tick(self, app: harness.App, armed: harness.RelayCall) -> None:
        call = app.wait_relay_call("SetSuspendState", timeout=90)[0]
        after = call.time - armed.time
        # On the 62nd tick after arming (the first shows 60, the 61st 0): 61 s from the first
        # tick, as before, now timed from the program's own arming; a late tick may add one.
        self.assertTrue(60.5 <= after <= 64.5, f"standby requested {after:.2f} s after the countdown was armed")
        self.assertEqual(self.s.control(MAIN, "现在时间标签3")["text"].find("已错过"), -1)


if __name__ == "__main__":
    unittest.main()
