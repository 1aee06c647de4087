"""What the program does as it starts and while it waits: what is out of sight is
made after the first picture, a clock line reaches its window only where it can be
seen, and one out of sight still reads true when asked."""

from __future__ import annotations

import datetime as dt
import time
import unittest

import harness
from program import CLOCK_TEXT, MAIN
from test_tray import TrayTestCase

SPAN = 5.0  # seconds counted


class AtRest(TrayTestCase):
    reads_calls = ("SetWindowTextW", "BeginPaint", "CreateWindowExW", "UpdateWindow")
    # Counts of calls in a few seconds: another's load on the cores could move them.
    runs_alone = True

    def calls(self, func: str, seconds: float) -> list:
        """The program's own calls of func (its image lies at 0x140000000) in the next `seconds`."""
        since = harness.monotonic_raw()
        time.sleep(seconds)
        until = harness.monotonic_raw()
        return [c for c in self.app.relay_calls(func) if since <= c.time < until and " ret=14" in c.line]

    def label_writes(self, seconds: float) -> list:
        return self.calls("SetWindowTextW", seconds)

    def test_what_is_out_of_sight_is_made_after_the_first_picture(self):
        self.start(splash="keep")
        own = [c for c in self.app.relay_calls("CreateWindowExW") if " ret=14" in c.line]
        shown = next(c for c in self.app.relay_calls("UpdateWindow") if " ret=14" in c.line)
        later = [c for c in own if c.time > shown.ret_time]
        # The other pages, the drop-down panels and what lies under the start-up picture came after
        # the window was on screen; what shows around the picture (the title strip, the menu bar,
        # the frame's lower edge) came before it...
        self.assertGreater(len(later), 30, [c.line for c in own])
        self.assertGreater(len(own) - len(later), 15, [c.line for c in own])
        # ...and were there by the time it could be found; the countdown page works as ever.
        ctrls = self.s.controls(MAIN)
        for name in ("编辑框1", "运行程序编辑框", "超级按钮5", "超级按钮15", "计时图形按钮"):
            self.assertIn(name, ctrls)
        self.assertTrue(ctrls["图片框2"]["visible"])
        self.assertFalse(ctrls["计时图形按钮"]["visible"])
        self.s.click(*self.splash_spot())
        self.choose_mode("倒时单选框")
        self.s.click_control(MAIN, "编辑框1")
        self.s.type("1")
        self.s.wait_until(lambda: self.s.control(MAIN, "编辑框1")["text"] == "1", 5, what="typed into the countdown page")

    def test_the_clock_line_is_drawn_as_it_is_written(self):
        # Each second's new text reaches the screen without a repaint through the
        # message queue, which would cost the idle program as much again.
        self.start()
        time.sleep(1.5)
        self.assertEqual([c.line for c in self.calls("BeginPaint", SPAN)], [])
        x, y, w, h = self.s.control(MAIN, "现在时间标签")["rect"]
        before = self.s.screenshot("clock-line-before.png", region=(x, y, w, h))
        # Read after the shot: the shot shows this second or an earlier one, the next shot a later one.
        text = self.s.control(MAIN, "现在时间标签")["text"]
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签")["text"] != text, 3, what="the next second")
        after = self.s.screenshot("clock-line-after.png", region=(x, y, w, h))
        self.assertNotEqual(before.data, after.data, "the clock line on screen did not change")

    def test_only_lines_in_sight_are_written_and_those_out_of_sight_read_true(self):
        self.start()
        time.sleep(1.5)
        # The first page: its clock line turns each second; the date stays.
        writes = self.label_writes(SPAN)
        self.assertLessEqual(len(writes), SPAN + 1, [c.line for c in writes])
        self.assertGreaterEqual(len(writes), SPAN - 2)
        # The countdown page's clock line was not written, yet reads the time.
        shown = CLOCK_TEXT.match(self.s.control(MAIN, "现在时间标签2")["text"])
        self.assertTrue(shown)
        late = dt.datetime.now() - dt.datetime.strptime(shown.group(1), "%Y-%m-%d %H:%M:%S")
        self.assertLess(abs(late.total_seconds()), 2.5)

        self.hide_main()
        time.sleep(1.5)
        self.assertEqual(self.label_writes(SPAN), [])
        # Brought back, it shows the time of now.
        self.s.click_tray_icon()
        self.wait_main_at(50, 50)
        self.s.wait_until(lambda: CLOCK_TEXT.match(self.s.control(MAIN, "现在时间标签")["text"]), 5,
                          what="clock line")
        shown = CLOCK_TEXT.match(self.s.control(MAIN, "现在时间标签")["text"])
        late = dt.datetime.now() - dt.datetime.strptime(shown.group(1), "%Y-%m-%d %H:%M:%S")
        self.assertLess(abs(late.total_seconds()), 2.5)


if __name__ == "__main__":
    unittest.main()
