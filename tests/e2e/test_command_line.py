"""Orders from a script or a shortcut: oravix.exe started with arguments from a
real console (wine cmd /c) while a copy runs, and with none running; a first
copy started hidden; a program that is not Oravix trying to give orders."""

from __future__ import annotations

import shutil
import time
import unittest
from pathlib import Path

import harness
from harness import ENDED_BY_SESSION, EWX_FORCE, EWX_POWEROFF, EWX_REBOOT, NIM_ADD, reads
from program import ALREADY_RUNNING, MAIN, START_BUTTON, safe_target, wall_time
from test_tray import TrayTestCase

LEAD = 20.0
NOTHING_WAITING = "没有等待执行的任务"
ANSWER_CODES = (0, 1, 2, 3)
# cmd's errorlevel for a program it could not start is 9009; Unix keeps its low 8 bits, 49.
CMD_COULD_NOT_START = 9009 & 0xFF
WINE_ERRORS = "fixme-all"


def foreign_sender() -> Path:
    """The fixture that plays a foreign program (fixtures/foreign_sender.cpp)."""
    return harness.fixture_exe("foreign_sender.exe")


def threads(pid: int) -> int:
    """The threads of a Wine process, as the kernel counts them."""
    return len(list(Path(f"/proc/{pid}/task").iterdir()))


def windows_path(path: str) -> str:
    """The path as the programs inside the prefix see it."""
    return "Z:" + str(path).replace("/", "\\")


class OrdersTestCase(TrayTestCase):
    def order(self, *args: str, timeout: float = 30, exe: str | Path | None = None) -> tuple[int, str]:
        """Runs oravix.exe with args from a console; its exit code and what it printed there
        (in the console's code page, GBK under the Chinese locale)."""
        return self.ended(self.start_order(*args, exe=exe), timeout)

    def start_order(self, *args: str, exe: str | Path | None = None, name: str = "order") -> harness.App:
        # Wine's own errors on, unless the run asked for other channels: they say why a start failed.
        debug = WINE_ERRORS if self.s.debug == "-all" else None
        return self.s.launch("cmd", "/c", windows_path(exe or harness.exe_under_test()), *args, name=name,
                             debug=debug)

    @staticmethod
    def ended(shell: harness.App, timeout: float = 30) -> tuple[int, str]:
        code = shell.wait_for_exit(timeout)
        printed = shell.out_path.read_bytes().decode("gbk").strip()
        # Oravix exits 0-3 and says why whenever it is not 0. Anything else is cmd's or Wine's
        # failure to run it, whose words are on the console's stderr only.
        if code not in ANSWER_CODES or (code != 0 and not printed):
            said = shell.err_path.read_bytes().decode("gbk", "replace").strip()
            why = "cmd could not start the program (errorlevel 9009)" if code == CMD_COULD_NOT_START else \
                "no answer of oravix.exe"
            raise AssertionError(f"{shell.out_path.name}: exit {code}, stdout {printed!r}: {why}; "
                                 f"stderr {said[-1500:]!r}")
        return code, printed


class CommandLine(OrdersTestCase):
    def cancel_the_logoff_countdown(self) -> None:
        """/cancel drops the logoff countdown that was ordered, and says so."""
        code, printed = self.order("/cancel")
        self.assertEqual(code, 0, printed)
        self.assertRegex(printed, r"^已取消倒计时 \d\d:\d\d:\d\d 注销系统$")

    @reads("ExitWindowsEx")
    def test_second_copy_hands_a_countdown_to_the_running_copy(self):
        app = self.start()
        code, printed = self.order("/restart", "+0:00:05")
        handed = time.time()
        self.assertEqual((code, printed), (0, ""))
        self.assertFalse([w for w in self.s.windows(all=True) if w["class"] == ALREADY_RUNNING])
        # Armed in the running copy: the caption counts down, the page shows it.
        self.s.wait_until(lambda: self.s.tree(MAIN)["text"] in {"5", "4", "3", "2", "1", "0"}, 5,
                          what="caption counting down")
        self.assertEqual(self.s.control(MAIN, "重启1")["checked"], 1)
        call = app.wait_relay_call("ExitWindowsEx", timeout=30)[0]
        self.assertEqual(call.args[0], EWX_REBOOT | EWX_FORCE)
        # The 7th tick after arming, which came before the second copy ended.
        after = wall_time(call.time) - handed
        self.assertTrue(0 < after < 7.5, f"restart requested {after:.2f} s after the order was carried out")
        self.assertIn(app.wait_for_exit(15), ENDED_BY_SESSION)

    @reads("ExitWindowsEx")
    def test_clock_time_fires_on_its_second_and_cancel_drops_it(self):
        app = self.start()
        target = safe_target(LEAD)
        self.assertEqual(self.order("/shutdown", f"{target:%H:%M:%S}"), (0, ""))
        self.assertEqual(self.s.control(MAIN, "时编辑框")["text"], str(target.hour))
        self.assertFalse(self.s.control(MAIN, "时编辑框")["enabled"])
        # What was cancelled is said; a second cancel finds nothing waiting.
        self.assertEqual(self.order("/cancel"), (0, f"已取消 {target:%H:%M:%S} 关闭系统"))
        self.s.wait_text(MAIN, "剩余时间标签", " 剩余时间：已取消")
        self.assertEqual(self.order("/cancel"), (3, NOTHING_WAITING))

        target = safe_target(LEAD)
        self.assertEqual(self.order("-SHUTDOWN", f"{target:%H:%M:%S}"), (0, ""))
        call = app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 20)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.0, f"fired {late:+.3f} s from its target {target:%H:%M:%S}")
        self.assertEqual(len(app.relay_calls("ExitWindowsEx")), 1)

    @reads("ExitWindowsEx")
    def test_refused_order_says_why_on_the_console_and_arms_nothing(self):
        app = self.start()
        for args, code, printed in [(("/shutdown", "25:00"), 1, "错误"), (("/shutdown", "+0"), 1, "时间输入错误")]:
            with self.subTest(args=args):
                self.assertEqual(self.order(*args), (code, printed))
                self.assertTrue(self.s.control(MAIN, "时编辑框")["enabled"])
        time.sleep(2)
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())

    @reads("SetThreadExecutionState", "ExitWindowsEx")
    def test_oravix_refuses_to_watch_itself(self):
        app = self.start()
        # Its own number (the running copy judges it) and its own name (the sender is one of its matches).
        for args in (("/shutdown", "/after", str(self.pid)), ("/restart", "/idle", str(self.pid), "1"),
                     ("/shutdown", "/after", "oravix.exe")):
            with self.subTest(args=args):
                self.assertEqual(self.order(*args), (1, "不能监视 Oravix 自己"))
                self.assertEqual(self.s.control(MAIN, "等待状态标签")["text"], " 请选择要等待的任务", "nothing armed")
        self.assertEqual(app.relay_calls("SetThreadExecutionState"), [], "nothing kept the system awake")
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())

    @reads("Shell_NotifyIconW",)
    def test_hidden_start_shows_only_the_icon(self):
        app = self.s.launch(harness.exe_under_test(), "/hide", relay=True, name="oravix")
        self.app = app
        self.s.wait_until(lambda: [c for c in app.relay_calls("Shell_NotifyIconW") if c.args[0] == NIM_ADD], 60,
                          what="icon added")
        time.sleep(1)
        win = self.s.tree(MAIN)
        self.assertFalse(win["visible"])
        self.s.click_tray_icon(0)
        self.wait_main_at(50, 50)
        self.assertTrue(app.running())

    @reads("ExitWindowsEx")
    def test_a_foreign_program_gives_no_orders_and_a_huge_message_ends_nothing(self):
        app = self.start()
        self.assertEqual(self.order("/logoff", "+60"), (0, ""))
        self.s.wait_until(lambda: self.s.control(MAIN, "计时更改按钮")["visible"], 5, what="countdown armed")
        sender = foreign_sender()
        for claimed in ["self", "control"]:
            with self.subTest(claimed=claimed):
                run = self.s.launch(sender, "order", claimed, name=f"foreign-{claimed}")
                self.assertEqual(run.wait_for_exit(30), 0, run.stdout())
                self.assertIn("answer=0", run.stdout())
        big = self.s.launch(sender, "large", "8", name="foreign-large")
        big.wait_for_exit(60)
        # The program is still there, answering, with what was armed: the logoff,
        # not the foreign restart.
        self.assertTrue(app.running())
        self.cancel_the_logoff_countdown()
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())

    def test_a_caller_that_says_nothing_loses_its_turn(self):
        # It holds the pipe open without a word for longer than a copy waits for an answer:
        # the windows go on, and the next order is answered.
        self.start()
        stall = self.s.launch(foreign_sender(), "stall", "30", name="stall")
        self.s.wait_until(lambda: "connected=1" in stall.stdout(), 30, what="the pipe held")
        clock = self.s.control(MAIN, "现在时间标签")["text"]
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签")["text"] != clock, 3, what="the clock ticking")
        self.assertEqual(self.order("/cancel"), (3, NOTHING_WAITING))
        self.assertTrue(stall.running(), "the silent caller ended before the order came")

    def test_a_copy_in_another_folder_cancels_what_the_installed_copy_armed(self):
        self.start()
        unpacked = Path(self.s.tmp) / "unpacked zip"
        unpacked.mkdir(exist_ok=True)
        other = unpacked / "oravix.exe"
        shutil.copy2(harness.exe_under_test(), other)
        target = safe_target(600)
        self.assertEqual(self.order("/restart", f"{target:%H:%M:%S}"), (0, ""))
        self.assertEqual(self.order("/cancel", exe=other), (0, f"已取消 {target:%H:%M:%S} 重新启动"))
        self.s.wait_text(MAIN, "剩余时间标签", " 剩余时间：已取消")

    @reads("ExitWindowsEx")
    def test_orders_are_carried_out_while_a_loop_of_the_system_runs(self):
        # A message box and the icon's menu wait on messages alone; orders still come in.
        app = self.start()

        def message_box():
            self.enter_target("25")
            self.click_main(START_BUTTON)
            _, text = self.message_box()
            self.assertEqual(text, "错误")
            return lambda: not self.no_message_box(), lambda: self.s.key("Return")

        def tray_menu():
            self.open_menu()
            return lambda: not self.no_menu(), lambda: self.s.click(harness.SCREEN[0] - 50, harness.SCREEN[1] - 50)

        for what, open_loop in [("message box", message_box), ("menu", tray_menu)]:
            with self.subTest(what):
                still_open, close = open_loop()
                self.assertEqual(self.order("/cancel"), (3, NOTHING_WAITING))
                self.assertEqual(self.order("/logoff", "+60"), (0, ""))
                self.s.wait_until(lambda: self.s.control(MAIN, "计时更改按钮")["visible"], 5, what="countdown armed")
                self.assertTrue(still_open(), f"the {what} closed before the orders were carried out")
                close()
                self.s.wait_until(lambda: not still_open(), 5, what=f"{what} closed")
                self.cancel_the_logoff_countdown()
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())

    def test_each_of_many_orders_is_answered_with_the_menu_open_or_nothing_open(self):
        # One order after another, as a script gives them, each answered in its words: none is
        # lost to a start that failed, a reply cut short or a console that ended early.
        self.start()
        for what, opened, rounds in [("nothing open", None, 50), ("menu", self.open_menu, 50)]:
            with self.subTest(what):
                if opened:
                    opened()
                wrong = []
                for _ in range(rounds):
                    try:
                        answer = self.order("/cancel")
                    except AssertionError as e:
                        answer = str(e)
                    if answer != (3, NOTHING_WAITING):
                        wrong.append(answer)
                self.assertEqual(wrong, [], f"{len(wrong)} of {rounds} orders answered wrong")
                if opened:
                    self.assertFalse(self.no_menu(), "the menu closed while the orders came in")
                    self.s.click(harness.SCREEN[0] - 50, harness.SCREEN[1] - 50)
                    self.s.wait_until(self.no_menu, 5, what="menu closed")
        self.assertTrue(self.app.running())

    def test_orders_come_in_on_the_programs_one_thread(self):
        # As many threads as a program of one thread has under the same Wine, at rest and after orders.
        if not harness.standin_exe():
            self.skipTest("no stand-in exe (ORAVIX_E2E_STANDIN)")
        standin = self.s.launch(harness.standin_exe(), name="standin")
        self.s.wait_window(MAIN, app=standin)
        one = threads(standin.pid)
        standin.kill()
        self.s.wait_until(lambda: not [w for w in self.s.windows(all=True) if w["class"] == MAIN], 10,
                          what="the stand-in's window gone")
        app = self.start()
        self.s.wait_until(lambda: threads(app.pid) == one, 5, what=f"{one} thread(s) at rest")
        self.assertEqual(self.order("/logoff", "+60"), (0, ""))
        self.assertEqual(self.order("/cancel")[0], 0)
        self.assertEqual(threads(app.pid), one)


class WithNoCopyRunning(OrdersTestCase):
    """Orders from a script when no copy runs: a copy is started apart from the
    script, and copies started together each answer true to what is armed."""

    def test_a_batch_file_returns_at_once_and_leaves_the_program_in_the_notification_area(self):
        folder = Path(self.s.tmp)
        batch = folder / "restart-later.bat"
        # The batch file stamps two files around its step (their times are the file
        # system's): Wine's start of cmd is not the program's to answer for.
        batch.write_bytes((f"@echo off\r\necho.>{windows_path(folder / 'before.txt')}\r\n"
                           f"{windows_path(harness.exe_under_test())} /restart +10\r\n"
                           f"echo.>{windows_path(folder / 'after.txt')}\r\n"
                           "echo exit %errorlevel%\r\n").encode())
        shell = self.s.launch("cmd", "/c", windows_path(batch), name="batch")
        self.assertEqual(self.ended(shell, timeout=60), (0, "exit 0"))
        took = ((folder / "after.txt").stat().st_mtime_ns - (folder / "before.txt").stat().st_mtime_ns) / 1e9
        self.assertLess(took, 5.0, f"the batch file waited {took:.2f} s for oravix.exe")
        # Hidden, with its icon; the icon shows it, the countdown armed.
        self.s.wait_until(lambda: self.s.tree(MAIN) is not None, 10, what="the started copy's window")
        self.assertFalse(self.s.tree(MAIN)["visible"])
        self.s.click_tray_icon(0)
        self.wait_main_at(50, 50)
        self.assertTrue(self.s.control(MAIN, "计时更改按钮")["visible"])
        self.assertEqual(self.s.control(MAIN, "重启1")["checked"], 1)
        self.s.screenshot("started-apart.png")

    def test_cancel_or_a_refusal_with_none_running_starts_nothing(self):
        self.assertEqual(self.order("/cancel"), (3, NOTHING_WAITING))
        self.assertEqual(self.order("/shutdown", "25:00"), (1, "错误"))
        self.assertFalse([w for w in self.s.windows(all=True) if w["class"].startswith("Oravix.")])

    def test_two_copies_started_together_answer_true_to_what_is_armed(self):
        for first, second in [("power", "cancel"), ("cancel", "power")] * 3:
            with self.subTest(first=first):
                self.s.end_processes()  # none running again
                args = {"power": ("/shutdown", "+60"), "cancel": ("/cancel",)}
                a = self.start_order(*args[first], name=f"first-{first}")
                time.sleep(0.05)
                b = self.start_order(*args[second], name=f"then-{second}")
                answers = {first: self.ended(a), second: self.ended(b)}
                self.assertEqual(answers["power"], (0, ""))
                cancel_code, said = answers["cancel"]
                self.assertIn(cancel_code, (0, 3), said)
                # A cancel that said it dropped the shutdown left nothing; one that
                # found nothing came first, and the shutdown waits.
                code, left = self.order("/cancel")
                if cancel_code == 0:
                    self.assertRegex(said, r"^已取消倒计时 \d\d:\d\d:\d\d 关闭系统$")
                    self.assertEqual((code, left), (3, NOTHING_WAITING))
                else:
                    self.assertEqual(said, NOTHING_WAITING)
                    self.assertEqual(code, 0, left)
                    self.assertRegex(left, r"^已取消倒计时 \d\d:\d\d:\d\d 关闭系统$")


if __name__ == "__main__":
    unittest.main()
