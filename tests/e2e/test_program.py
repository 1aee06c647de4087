"""The real oravix.exe: start-up, clocks, the single-instance guard, the ways
out, and what the time fields accept."""

import datetime as dt
import subprocess
import time

import harness
from harness import reads
from program import (ALREADY_RUNNING, CLOCK_TEXT, CLOSE_BUTTON, EXIT_BUTTON, EXIT_ENTRY, MAIN, SYSTEM_MENU,
                     ProgramTestCase, date_text, near)


class StartUp(ProgramTestCase):
    def read_clock(self):
        """The date-time shown in 现在时间标签, checked against the host clock around the read."""
        before = dt.datetime.now()
        text = self.s.control(MAIN, "现在时间标签")["text"]
        after = dt.datetime.now()
        m = CLOCK_TEXT.match(text)
        self.assertIsNotNone(m, f"clock label reads {text!r}")
        shown = dt.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S")
        # The label is rewritten once a second; allow that period and a late tick on a busy machine.
        self.assertLessEqual(shown, after, (shown, after))
        self.assertGreaterEqual(shown, before - dt.timedelta(seconds=3), (shown, before))
        return shown

    def test_window_date_clock_and_look(self):
        day_before = dt.date.today()
        self.start(splash="keep")
        win = self.main_window()
        self.assertEqual(win["rect"], [50, 50, 300, 194])
        self.assertIn((50, 50, 300, 194), self.s.x_geometry("oravix.exe"))

        ctrls = self.s.controls(MAIN)
        # A busy machine may read the window after the picture's 3 s: then its own
        # counter tells that it was shown and hid itself.
        shown = ctrls["图片框2"]["visible"] or ctrls["进度条1"]["position"] > 10
        self.assertTrue(shown, "start-up picture not shown at start")
        self.assertEqual(ctrls["图片框2"]["local"], [43, 30, 250, 160])
        self.assertIn(ctrls["时间标签"]["text"], {date_text(day_before), date_text(dt.date.today())})

        first = self.read_clock()
        self.s.wait_until(lambda: (self.read_clock() - first).total_seconds() >= 1, 3, what="clock label refreshed")

        self.wait_splash_gone(timeout=5)
        x, y, w, h = win["rect"]
        shot = self.s.screenshot("main_window.png", region=(x, y, w, h))
        # Title bar gradient, the grey face between command buttons, and drawn label texts.
        self.assertTrue(near(shot.pixel(x + 150, y + 2), (0x16, 0x72, 0x16), 40), shot.pixel(x + 150, y + 2))
        self.assertTrue(near(shot.pixel(x + 270, y + 85), (0xEC, 0xEC, 0xEC)), shot.pixel(x + 270, y + 85))
        for name, ink in [("时间标签", lambda p: p[0] > 100 and p[1] < 80 and p[2] < 80),   # maroon
                          # anti-aliased dark text: well below the face (sum 708) and the border grey
                          ("现在时间标签", lambda p: sum(p) < 400)]:
            with self.subTest(label=name):
                self.assertGreater(shot.count(ink, tuple(ctrls[name]["rect"])), 40, f"{name} text not drawn")


class AtTheMap(ProgramTestCase):
    """What a hand or a script does the moment the window maps, while the controls under the
    start-up picture and on the other pages are still being made, is not lost."""
    judges_time = False

    def launch_and_wait_for_the_map(self):
        self.app = self.s.launch(harness.exe_under_test(), name="oravix")
        # The X map, not the probe: the probe waits for the window to be complete.
        self.s.wait_until(lambda: self.s.x_geometry("oravix.exe") or not self.app.running(), 30, interval=0.01,
                          what="oravix.exe mapped")
        self.assertTrue(self.app.running(), self.app.stderr()[-500:])

    def x_focus_is_main(self) -> bool:
        named = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], env=self.s.x_env(),
                               capture_output=True, text=True).stdout
        return "Oravix" in named

    def test_a_click_and_an_order_at_once(self):
        now = dt.datetime.now()
        target = min(now + dt.timedelta(hours=2), now.replace(hour=23, minute=59, second=59))
        for case in ("click", "order"):
            with self.subTest(case=case):
                self.launch_and_wait_for_the_map()
                if case == "click":
                    # A press on the picture as soon as the window takes input: the picture goes,
                    # and what lay under it is there, in its place in the Tab order.
                    self.s.wait_until(self.x_focus_is_main, 10, interval=0.01, what="X focus on oravix")
                    x, y, w, h = self.s.x_geometry("oravix.exe")[0]
                    self.s.click(x + 43 + 125, y + 30 + 80)
                    self.wait_splash_gone()
                    self.s.click_control(MAIN, "时编辑框")
                    self.s.type("12")
                    self.s.key("Tab")
                    self.s.type("34")
                    wanted = {"时编辑框": ("12", True), "分编辑框": ("34", True), "秒编辑框": ("", True)}
                else:
                    copy = self.s.launch(harness.exe_under_test(), "/shutdown", f"{target:%H:%M:%S}", name="order")
                    self.assertEqual(copy.wait_for_exit(30), 0, copy.stdout()[-300:])
                    wanted = {"时编辑框": (str(target.hour), False), "分编辑框": (str(target.minute), False),
                              "秒编辑框": (str(target.second), False)}
                read = lambda: {f: (c[f]["text"], c[f]["enabled"]) for c in [self.s.controls(MAIN)] for f in wanted}
                try:
                    self.s.wait_until(lambda: read() == wanted, 10, what=f"{case}: fields {wanted}")
                except TimeoutError:
                    pass  # said by the comparison below
                time.sleep(0.3)  # nothing more arrives late
                self.assertEqual(read(), wanted)
                # Nothing else of the page was lost: the picture still hides itself, the page shows.
                self.wait_splash_gone()
                self.assertTrue(self.s.control(MAIN, "剩余时间标签")["visible"])
                self.app.kill()


class SecondInstance(ProgramTestCase):
    judges_time = False

    def test_second_start_is_refused_and_either_button_ends_it(self):
        first = self.start(relay=False, splash="keep")
        main = self.main_window()
        for button in ["图形按钮1", "图形按钮2"]:  # 确定(E), then the close cross
            with self.subTest(button=button):
                second = self.s.launch(first.exe, name=f"second-{button}")
                box = self.s.wait_window(ALREADY_RUNNING, app=second)
                self.assertNotEqual(box["pid"], main["pid"])
                self.assertEqual(box["rect"], [50, 50, 200, 121])
                self.assertEqual(self.s.control(ALREADY_RUNNING, "编辑框1")["text"], "程序已经在运行啦！")
                self.assertEqual([w["hwnd"] for w in self.s.windows() if w["class"] == MAIN], [main["hwnd"]],
                                 "the refused copy shows a main window")

                self.s.click_control(ALREADY_RUNNING, button)
                self.assertEqual(second.wait_for_exit(10), 0)
                self.s.wait_gone(ALREADY_RUNNING, 5)
                self.assertTrue(first.running())
                now = self.main_window()
                self.assertEqual((now["hwnd"], now["rect"], now["visible"]), (main["hwnd"], main["rect"], True))


class Exits(ProgramTestCase):
    judges_time = False

    @reads("ExitWindowsEx")
    def test_close_and_exit_buttons_end_the_program(self):
        for name, place in [(CLOSE_BUTTON, [276, 1, 20, 20]), (EXIT_BUTTON, [248, 165, 45, 20])]:
            with self.subTest(button=name):
                app = self.start()
                self.assertEqual(self.s.control(MAIN, name)["local"], place)
                self.click_main(name)
                self.assertEqual(app.wait_for_exit(10), 0)
                self.assertEqual([w for w in self.s.windows() if w["class"] == MAIN], [])
                self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

    def test_exit_entry_of_the_system_menu_ends_the_program(self):
        app = self.start()
        self.open_panel(SYSTEM_MENU)
        self.click_main(EXIT_ENTRY)
        self.assertEqual(app.wait_for_exit(10), 0)
        self.assertEqual([w for w in self.s.windows(all=True) if w["class"].startswith("Oravix.")], [])


class TimeFields(ProgramTestCase):
    judges_time = False

    def test_only_two_digits_are_taken(self):
        self.start(relay=False)
        for field, typed, kept in [("时编辑框", "x9y", "9"), ("分编辑框", "123", "12"), ("秒编辑框", "4.5-6", "45")]:
            with self.subTest(field=field, typed=typed):
                self.s.click_control(MAIN, field)
                self.s.type(typed)
                self.s.wait_until(lambda: self.s.control(MAIN, field)["text"] == kept or None, 3,
                                  what=f"{field} == {kept!r}")
                time.sleep(0.3)  # nothing more arrives late
                self.assertEqual(self.s.control(MAIN, field)["text"], kept)

    def test_tab_moves_from_field_to_field(self):
        self.start(relay=False)
        self.s.click_control(MAIN, "时编辑框")
        for digits in ("23", "30", "15"):
            self.s.type(digits)
            self.s.key("Tab")
        wanted = {"时编辑框": "23", "分编辑框": "30", "秒编辑框": "15"}
        self.s.wait_until(lambda: all(self.s.control(MAIN, f)["text"] == t for f, t in wanted.items()) or None, 5,
                          what="the three fields filled through Tab")
        # Shift+Tab comes back to the seconds with their text selected, so typing replaces it.
        self.s.key("shift+Tab")
        self.s.type("9")
        self.s.wait_until(lambda: self.s.control(MAIN, "秒编辑框")["text"] == "9" or None, 5, what="seconds retyped")

    def test_pasted_text_keeps_only_ascii_digits(self):
        # Through the X clipboard with Ctrl+V, as a copy from another program arrives. A key
        # typed after the paste shows when the paste has been handled: keys come in order.
        self.start(relay=False)
        for pasted, kept in [("５９", ""), ("٣٤", ""), ("-5", "5"), ("7a８9", "79"), ("59", "59")]:
            with self.subTest(pasted=pasted):
                self.s.set_clipboard(pasted)
                self.s.click_control(MAIN, "分编辑框")
                self.s.key("End", "BackSpace", "BackSpace")
                self.s.wait_until(lambda: self.s.control(MAIN, "分编辑框")["text"] == "" or None, 3, what="field emptied")
                self.s.key("ctrl+v")
                marker = "1" if len(kept) < 2 else ""
                if marker:
                    self.s.type(marker)
                want = kept + marker
                self.s.wait_until(lambda: self.s.control(MAIN, "分编辑框")["text"] == want or None, 5,
                                  what=f"分编辑框 == {want!r}")
                time.sleep(0.3)
                self.assertEqual(self.s.control(MAIN, "分编辑框")["text"], want)
