"""The clock-time schedule of the real oravix.exe, typed and armed with real
input and timed against the host clock. Inside Wine the forced power request
ends only this prefix's session."""

import datetime as dt
import time

from harness import ENDED_BY_SESSION, EWX_FORCE, EWX_POWEROFF, EWX_REBOOT, SHTDN_REASON_FLAG_PLANNED
from program import CHANGE_BUTTON, MAIN, START_BUTTON, ProgramTestCase, safe_target, wall_time

# Typing three fields and pressing 开始 (four clicks held 100 ms each) takes 2-3 s under
# Wine, and twice that on a busy machine.
LEAD = 8.0


class ClockSchedule(ProgramTestCase):
    reads_calls = ("ExitWindowsEx",)

    def arm(self, target: dt.datetime) -> float:
        """Types target into the first page's fields and presses 开始; returns when it was armed."""
        self.enter_target(str(target.hour), str(target.minute), str(target.second))
        self.click_main(START_BUTTON)
        self.wait_fields_enabled(False)
        armed = time.time()
        self.assertLess(armed, target.timestamp(), "armed too late to see the target fire; raise LEAD")
        return armed

    def test_fires_forced_power_request_on_its_second(self):
        for radio, flags in [("关机", EWX_POWEROFF | EWX_FORCE), ("重启", EWX_REBOOT | EWX_FORCE)]:
            with self.subTest(action=radio):
                app = self.start()
                self.s.click_control(MAIN, radio)
                self.s.wait_until(lambda: self.s.control(MAIN, radio)["checked"] == 1, 5, what=f"{radio} selected")
                others = {"关机", "重启", "注销", "待机"} - {radio}
                self.assertEqual({n: self.s.control(MAIN, n)["checked"] for n in others}, dict.fromkeys(others, 0))

                target = safe_target(LEAD)
                self.arm(target)
                call = app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 15)[0]
                fired = wall_time(call.time)
                self.assertEqual((call.module, call.args[0]), ("user32", flags), call.line)
                self.assertTrue(call.args[1] & SHTDN_REASON_FLAG_PLANNED, call.line)
                late = fired - target.timestamp()
                with open(self.artifacts / "timing.txt", "a") as f:
                    f.write(f"{radio}: target {target:%H:%M:%S}, fired {late:+.3f} s\n")
                # The check ticks as each second turns: the request comes within the target second.
                self.assertTrue(0 <= late < 1.0, f"fired {late:+.3f} s from its target {target:%H:%M:%S}")

                # Forced: Wine ends every process of the prefix at once.
                self.assertIn(app.wait_for_exit(15), ENDED_BY_SESSION)
                # The next case starts once that session is gone, server and all: a copy started
                # while the old server goes down ends with it (exit 1, not a word said).
                self.s.end_processes()
                self.assertEqual(len(app.relay_calls("ExitWindowsEx")), 1)

    def test_refused_targets_show_a_message_and_change_nothing(self):
        app = self.start()
        now = dt.datetime.now()
        hour = now.hour
        earlier = now - dt.timedelta(minutes=1)  # a typo that would have fired within the click
        cases = [("hour 25", ("25", "", ""), "错误"),
                 ("minute 61", ("", "61", ""), "错误"),
                 ("earlier hour", (str(hour - 1), "", ""), "小于当前时间"),
                 ("earlier minute", (str(earlier.hour), str(earlier.minute), "0"), "小于当前时间")]
        for what, fields, message in cases:
            with self.subTest(what):
                if what == "earlier hour" and hour == 0:
                    self.skipTest("no earlier hour at midnight")
                if what == "earlier minute" and earlier.date() != now.date():
                    self.skipTest("no earlier minute at midnight")
                self.enter_target(*fields)
                self.click_main(START_BUTTON)
                _, text = self.message_box()
                self.assertEqual(text, message)
                self.s.key("Return")
                self.s.wait_until(self.no_message_box, 5, what="message box closed")
                enabled = self.fields_enabled()
                self.assertTrue(all(enabled.values()), enabled)
        self.assertTrue(app.running())
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

    def test_message_box_holds_off_main_window(self):
        # While the box is up, MainWindow takes no clicks: a second 开始 opens no second box.
        self.start()
        self.enter_target("25")
        self.click_main(START_BUTTON)
        self.message_box()
        self.click_main(START_BUTTON)
        time.sleep(1.0)
        boxes = [w for w in self.s.windows(all=True) if w["class"] == "#32770" and w["visible"]]
        main_enabled = self.main_window()["enabled"]
        for _ in boxes:
            self.s.key("Return")
        self.s.wait_until(self.no_message_box, 5, what="message boxes closed")
        self.assertEqual((len(boxes), main_enabled), (1, False), "message box is not modal to MainWindow")
        self.assertTrue(self.main_window()["enabled"])

    def test_refusal_box_is_owned_by_main_window_and_centred_on_it(self):
        self.start()
        self.enter_target("25")
        self.click_main(START_BUTTON)
        box, text = self.message_box()
        self.assertEqual(text, "错误")
        self.s.screenshot("refusal.png")
        main = self.main_window()["rect"]
        self.assertEqual(box.get("owner_class"), MAIN)
        bx, by, bw, bh = box["rect"]
        mx, my, mw, mh = main
        self.assertLessEqual(abs(2 * bx + bw - (2 * mx + mw)), 2, f"box {box['rect']} on MainWindow {main}")
        self.assertLessEqual(abs(2 * by + bh - (2 * my + mh)), 2, f"box {box['rect']} on MainWindow {main}")
        self.s.key("Return")
        self.s.wait_until(self.no_message_box, 5, what="message box closed")
        self.assertTrue(self.main_window()["enabled"])

    def test_change_unlocks_fields_and_drops_the_schedule(self):
        app = self.start()
        target = safe_target(LEAD + 2)
        self.arm(target)
        # Armed for real: the remaining time replaces the welcome line on the next tick.
        self.s.wait_until(lambda: self.s.control(MAIN, "剩余时间标签")["text"].startswith(" 剩余时间："), 3,
                          what="remaining time shown")
        self.click_main(CHANGE_BUTTON)
        self.wait_fields_enabled(True)
        self.assertLess(time.time(), target.timestamp(), "changed after the target; raise LEAD")

        time.sleep(max(0.0, target.timestamp() + 2 - time.time()))
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])
        self.assertTrue(app.running())
