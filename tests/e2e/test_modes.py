"""The mode dialog of the real oravix.exe, and the countdown it opens up, driven
through the program's own controls with real clicks and typing."""

import time

from harness import EWX_FORCE, EWX_REBOOT, monotonic_raw
from program import MAIN, ProgramTestCase

MODE = "Oravix.ModeSelectDialog"


class Modes(ProgramTestCase):
    def choose_mode(self, radio: str) -> None:
        """基本设置 in the 系统设置 panel, the choice, then 确定."""
        self.s.click_control(MAIN, "超级按钮1")
        self.s.wait_until(lambda: self.s.control(MAIN, "超级按钮5")["visible"], 5, what="系统设置 panel open")
        self.s.click_control(MAIN, "超级按钮5")
        self.s.wait_window(MODE, timeout=10, app=self.app)
        self.s.screenshot(self.artifacts / "mode_dialog.png")
        self.s.click_control(MODE, radio)
        self.s.wait_until(lambda: self.s.control(MODE, radio)["checked"] == 1, 5, what=f"{radio} checked")
        self.s.click_control(MODE, "图形按钮1")
        self.s.wait_gone(MODE, 10)

    def caption(self) -> str:
        return self.main_window()["text"]

    def timer_calls_after(self, known: set[int], since: float):
        """SetTimer and KillTimer calls on timers that had not ticked before `since`: the countdown's."""
        calls = [c for c in self.app.relay_calls() if c.func in ("SetTimer", "KillTimer") and c.time >= since]
        return [c for c in calls if c.args[1] not in known]

    def clock_timer_ids(self) -> set[int]:
        return {c.args[1] for c in self.app.relay_calls("SetTimer")}

    def test_countdown_counts_down_in_the_caption_and_restarts(self):
        for paused in (False, True):
            with self.subTest(paused=paused):
                app = self.start()
                self.choose_mode("倒时单选框")
                ctrls = self.s.controls(MAIN)
                self.assertTrue(ctrls["计时图形按钮"]["visible"] and not ctrls["定时图形按钮"]["visible"])
                for field, text in (("编辑框1", "0"), ("编辑框2", "0"), ("编辑框3", "3")):
                    self.s.click_control(MAIN, field)
                    self.s.type(text)
                self.s.wait_until(lambda: self.s.control(MAIN, "编辑框3")["text"] == "3", 5, what="countdown typed")
                self.s.click_control(MAIN, "重启1")
                self.s.wait_until(lambda: self.s.control(MAIN, "重启1")["checked"] == 1, 5, what="重启1 checked")

                known = self.clock_timer_ids()
                before = monotonic_raw()
                self.s.click_control(MAIN, "计时图形按钮")
                armed = self.s.wait_until(lambda: self.timer_calls_after(known, before), 5, what="countdown armed")[0]
                self.assertEqual((armed.func, armed.args[2]), ("SetTimer", 1000), armed.line)

                seen = []
                def watch(until: str):
                    def step():
                        text = self.caption()
                        if not seen or seen[-1] != text:
                            seen.append(text)
                        return text == until
                    self.s.wait_until(step, 10, interval=0.05, what=f"caption {until}")

                start = armed
                if paused:
                    watch("3")
                    self.s.click_control(MAIN, "超级按钮4")
                    self.s.wait_until(lambda: self.s.control(MAIN, "超级按钮4")["text"] == "继续", 5, what="paused")
                    time.sleep(2.5)
                    self.assertEqual(self.caption(), "3")  # nothing counts while paused
                    mark = monotonic_raw()
                    self.s.click_control(MAIN, "超级按钮4")
                    start = self.s.wait_until(
                        lambda: [c for c in self.timer_calls_after(known, mark) if c.func == "SetTimer"], 5,
                        what="countdown continued")[0]
                watch("0")
                call = app.wait_relay_call("ExitWindowsEx", timeout=10)[0]
                self.assertEqual(call.args[0], EWX_REBOOT | EWX_FORCE, call.line)
                # The caption showed every second down to 0 (a busy probe may miss one, never invent one).
                shown = [t for t in seen if t in ("3", "2", "1", "0")]
                self.assertEqual(shown, sorted(shown, reverse=True))
                self.assertEqual(shown[-1], "0")
                # Armed: ticks at +1 .. +4 show 3 .. 0, +5 fires. Continued: its ticks show 2, 1, 0, +4 fires.
                expected = 4.0 if paused else 5.0
                took = call.time - start.time
                with open(self.artifacts / "timing.txt", "a") as f:
                    f.write(f"paused={paused}: fired {took:.3f} s after {'continue' if paused else 'arming'}\n")
                self.assertAlmostEqual(took, expected, delta=0.5)
                self.assertEqual(app.wait_for_exit(15), 0)
