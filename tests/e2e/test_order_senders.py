"""Orders as a script relies on them: exit 2 means nothing happened, even when the running
copy was stopped and goes on later; only the running copy answers, whoever made the pipe's
name first; and callers that connect and say nothing keep no order out."""

from __future__ import annotations

import os
import signal

import harness
from program import MAIN, safe_target
from test_command_line import NOTHING_WAITING, OrdersTestCase, foreign_sender

NO_ANSWER = "没有正在运行的 Oravix 应答。"
NOT_THE_COPY = "命令通道被另一个程序占用，命令没有交给 Oravix。"


class OrdersAndTheirSenders(OrdersTestCase):
    reads_calls = ("SetSuspendState", "ExitWindowsEx")
    def wait_ticking(self) -> None:
        """The copy's loop runs again: its clock label moves on."""
        clock = self.s.control(MAIN, "现在时间标签")["text"]
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签")["text"] != clock, 10,
                          what="the clock ticking again")

    def test_an_order_answered_with_2_is_not_carried_out_when_the_copy_goes_on(self):
        app = self.start()
        target = safe_target(600)
        cases = [
            ("a countdown", ("/standby", "+0:00:10"), False),
            ("a clock time", ("/standby", f"{target:%H:%M:%S}"), False),
            ("a cancel", ("/cancel",), True),
            ("a hide", ("/hide",), False),
        ]
        for what, order, armed_before in cases:
            with self.subTest(what):
                if armed_before:
                    self.assertEqual(self.order("/logoff", "+5"), (0, ""))
                os.kill(app.pid, signal.SIGSTOP)
                try:
                    self.assertEqual(self.order(*order), (2, NO_ANSWER))
                finally:
                    # At once: the order still lies in the pipe, its sender just gone.
                    os.kill(app.pid, signal.SIGCONT)
                self.wait_ticking()
                self.assertTrue(self.s.tree(MAIN)["visible"], "hidden after exit 2")
                # What a cancel finds is what is armed: the countdown armed before, or nothing.
                code, printed = self.order("/cancel")
                if armed_before:
                    self.assertEqual(code, 0, printed)
                    self.assertRegex(printed, r"^已取消倒计时 \d\d:\d\d:\d\d 注销系统$")
                else:
                    self.assertEqual((code, printed), (3, NOTHING_WAITING))
        self.assertEqual(app.relay_calls("SetSuspendState"), [])
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

    def test_a_program_that_made_the_pipes_name_first_leaves_the_copy_deaf_only_while_it_holds_it(self):
        squatter = self.s.launch(foreign_sender(), "squat", "8", name="squatter")
        self.s.wait_until(lambda: "squatting=1" in squatter.stdout(), 30, what="the name taken")
        app = self.start()
        # The copy tells its user that scripts cannot reach it.
        tip = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == "tooltips_class32"
                                         and w["visible"] and w["rect"][2] > 100], 10, what="a balloon about the channel")[0]
        x, y, w, h = tip["rect"]
        self.s.screenshot("channel-balloon.png", region=(max(0, x - 10), max(0, y - 10), w + 20, h + 20))
        squatter.wait_for_exit(30)
        # The copy tries for the name each second: the next orders reach it.
        self.assertEqual(self.order("/logoff", "+5"), (0, ""))
        code, printed = self.order("/cancel")
        self.assertEqual(code, 0, printed)
        self.assertTrue(app.running())

    def test_a_program_that_answers_for_the_copy_is_not_believed(self):
        squatter = self.s.launch(foreign_sender(), "squat", "120", "answer", name="squatter")
        self.s.wait_until(lambda: "squatting=1" in squatter.stdout(), 30, what="the name taken")
        self.start()
        for order in [("/shutdown", "+1"), ("/cancel",)]:
            with self.subTest(order[0]):
                self.assertEqual(self.order(*order), (2, NOT_THE_COPY))
        squatter.kill()
        self.assertEqual(self.order("/cancel"), (3, NOTHING_WAITING))

    def test_callers_that_connect_and_say_nothing_keep_no_order_out(self):
        app = self.start()
        floods = [self.s.launch(foreign_sender(), "flood", "120", name=f"flood{i}") for i in range(2)]
        self.s.wait_until(lambda: any("connected=1" in f.stdout() for f in floods), 30, what="the pipe flooded")
        for _ in range(3):
            self.assertEqual(self.order("/logoff", "+5"), (0, ""))
            code, printed = self.order("/cancel")
            self.assertEqual(code, 0, printed)
        self.assertTrue(all(f.running() for f in floods), "a silent caller ended before the orders came")
        self.assertTrue(app.running())
