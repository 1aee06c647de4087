"""Orders from a script or a shortcut: oravix.exe started with arguments from a
real console (wine cmd /c) while a copy runs, and a first copy started hidden."""

from __future__ import annotations

import time
import unittest

import harness
from harness import ENDED_BY_SESSION, EWX_FORCE, EWX_POWEROFF, EWX_REBOOT, NIM_ADD
from program import ALREADY_RUNNING, MAIN, safe_target, wall_time
from test_tray import TrayTestCase

LEAD = 20.0


def windows_path(path: str) -> str:
    """The path as the programs inside the prefix see it."""
    return "Z:" + str(path).replace("/", "\\")


class CommandLine(TrayTestCase):
    def order(self, *args: str, timeout: float = 30) -> tuple[int, str]:
        """Runs oravix.exe with args from a console; its exit code and what it printed there
        (in the console's code page, GBK under the Chinese locale)."""
        shell = self.s.launch("cmd", "/c", windows_path(harness.exe_under_test()), *args, name="order")
        code = shell.wait_for_exit(timeout)
        return code, shell.out_path.read_bytes().decode("gbk").strip()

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

    def test_clock_time_fires_on_its_second_and_cancel_drops_it(self):
        app = self.start()
        target = safe_target(LEAD)
        self.assertEqual(self.order("/shutdown", f"{target:%H:%M:%S}"), (0, ""))
        self.assertEqual(self.s.control(MAIN, "时编辑框")["text"], str(target.hour))
        self.assertFalse(self.s.control(MAIN, "时编辑框")["enabled"])
        self.assertEqual(self.order("/cancel"), (0, ""))
        self.s.wait_text(MAIN, "剩余时间标签", " 剩余时间：已取消")

        target = safe_target(LEAD)
        self.assertEqual(self.order("-SHUTDOWN", f"{target:%H:%M:%S}"), (0, ""))
        call = app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 20)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.0, f"fired {late:+.3f} s from its target {target:%H:%M:%S}")
        self.assertEqual(len(app.relay_calls("ExitWindowsEx")), 1)

    def test_refused_order_says_why_on_the_console_and_arms_nothing(self):
        app = self.start()
        for args, code, printed in [(("/shutdown", "25:00"), 1, "错误"), (("/shutdown", "+0"), 1, "时间输入错误")]:
            with self.subTest(args=args):
                self.assertEqual(self.order(*args), (code, printed))
                self.assertTrue(self.s.control(MAIN, "时编辑框")["enabled"])
        time.sleep(2)
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())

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


if __name__ == "__main__":
    unittest.main()
