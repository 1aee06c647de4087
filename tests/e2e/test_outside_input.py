"""What other programs and long use bring to the real oravix.exe: characters posted to
the time fields, a reminder as long as its field holds, and many dialogs opened."""

import os
import re
import statistics
import time
from pathlib import Path

from harness import ENDED_BY_SESSION, EWX_FORCE, EWX_POWEROFF
from program import (BASIC_SETTINGS, HELP_BUTTON, HELP_MENU, MAIN, MODE_DIALOG, PANEL_OF, START_BUTTON, SYSTEM_MENU,
                     TIME_FIELDS, ProgramTestCase, safe_target, wall_time)

REMINDER = "Oravix.ReminderBox"


class PostedCharacters(ProgramTestCase):
    reads_calls = ("ExitWindowsEx",)

    def test_posted_digits_are_the_target_that_fires(self):
        app = self.start()
        target = safe_target(15.0)
        wanted = dict(zip(TIME_FIELDS, (str(target.hour), str(target.minute), str(target.second))))
        # Each digit its own WM_CHAR, posted back to back as another program would.
        for field, text in wanted.items():
            self.s.probe("post", MAIN, field, text)
        self.s.wait_until(lambda: {f: c["text"] for f, c in self.s.controls(MAIN).items() if f in wanted} == wanted,
                          5, what=f"time fields hold {wanted}")
        self.click_main(START_BUTTON)
        self.wait_fields_enabled(False, 15)
        self.assertLess(time.time() + 3, target.timestamp(), "armed too late to see the target fire")
        # The line counts down to the fields' time.
        line = self.s.wait_until(
            lambda: (t := self.s.control(MAIN, "剩余时间标签")["text"]).startswith(" 剩余时间：") and t, 3,
            what="remaining time shown")
        left = target.timestamp() - time.time()
        h, m, s = (int(x) for x in re.match(r" 剩余时间：(\d+)时(\d+)分(\d+)秒", line).groups())
        self.assertLess(abs(h * 3600 + m * 60 + s - left), 2.5, (line, left))

        call = app.wait_relay_call("ExitWindowsEx", timeout=20)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE, call.line)
        late = wall_time(call.time) - target.timestamp()
        self.assertTrue(0 <= late < 1.0, f"fired {late:+.3f} s from {target:%H:%M:%S}, fields {wanted}")
        self.assertIn(app.wait_for_exit(15), ENDED_BY_SESSION)


def long_reminder(n: int = 30000) -> str:
    """n characters in one paragraph, Chinese and Latin words, numbered so a lost or moved part shows."""
    parts, size, i = [], 0, 0
    while size < n:
        part = f"提醒{i}号 note{i} "
        parts.append(part)
        size += len(part)
        i += 1
    return "".join(parts)[:n]


class LongReminder(ProgramTestCase):
    reads_calls = ("UpdateWindow", "PlaySoundW")
    # Half a second of the program's own work on 30 000 characters: others' load would stretch it.
    runs_alone = True

    def test_thirty_thousand_characters_open_at_once_whole(self):
        app = self.start()
        self.choose_mode("其他单选框")
        text = long_reminder()
        # The most a paste lets into the field.
        self.s.set_clipboard(text)
        self.s.click_control(MAIN, "窗口内容编辑框")
        self.s.key("ctrl+v")
        self.s.wait_until(lambda: len(self.s.control(MAIN, "窗口内容编辑框")["text"]) == len(text), 120,
                          interval=0.5, what="the reminder pasted")
        self.s.click_control(MAIN, "弹出窗口选择框")
        self.s.wait_until(lambda: self.s.control(MAIN, "弹出窗口选择框")["checked"] == 1, 5, what="弹出窗口 checked")
        target = safe_target(30.0)
        for field, value in zip(("时编辑框1", "分编辑框1", "秒编辑框1"), (target.hour, target.minute, target.second)):
            self.type_into(field, str(value))
        self.s.click_control(MAIN, "定时图形按钮")
        self.wait_fields_enabled(False, 15)
        self.assertLess(time.time(), target.timestamp(), "armed too late")

        box = self.s.wait_window(REMINDER, timeout=30, app=app)
        hwnd = int(box["hwnd"], 16)
        # From the box's sound, just before its text is set, to the return of its first
        # UpdateWindow: the program's own moments, whatever the load does to the probe.
        shown = self.s.wait_until(
            lambda: [c for c in app.relay_calls("UpdateWindow") if c.args and c.args[0] == hwnd and c.ret_time], 10,
            what="ReminderBox painted")[0]
        cue = [c for c in app.relay_calls("PlaySoundW") if c.time <= shown.time][-1]
        took = shown.ret_time - cue.time
        with open(self.artifacts / "timing.txt", "a") as f:
            f.write(f"ReminderBox with {len(text)} characters: {took:.3f} s from its sound to its first paint\n")
        self.assertLess(took, 0.5)
        self.assertTrue(0 <= wall_time(cue.time) - target.timestamp() < 1.0, "the box opened off its second")

        # Whole, and scrolled to its end on request; the clocks go on meanwhile.
        node = self.s.control(REMINDER, "编辑框1")
        self.assertEqual(node["text"], text)
        self.assertGreater(node["lines"], 100)
        self.s.screenshot(self.artifacts / "long_reminder.png")
        clock = self.s.probe("sample", MAIN, "现在时间标签1", "2.5", "100", timeout=60)[1]
        self.assertGreaterEqual(len(clock["texts"]), 2, clock)
        self.s.click(*self.s.center(node))
        self.s.key("ctrl+End")
        self.s.wait_until(lambda: self.s.control(REMINDER, "编辑框1")["first_visible_line"] > 100, 5,
                          what="scrolled to the end")
        self.s.screenshot(self.artifacts / "long_reminder_end.png")


# The controls of MainWindow clicked to open each window, each with the panel it opens (which
# the next click needs open) or None; Escape closes the window.
OPENERS = {
    "Oravix.HelpWindow": [(HELP_BUTTON, None)],
    "Oravix.SoftwareNotesWindow": [(HELP_MENU, PANEL_OF[HELP_MENU]), ("超级按钮13", None)],  # "&K.软件说明"
    "Oravix.AboutAuthorWindow": [(HELP_MENU, PANEL_OF[HELP_MENU]), ("超级按钮14", None)],     # "&A.关于作者"
    MODE_DIALOG: [(SYSTEM_MENU, PANEL_OF[SYSTEM_MENU]), (BASIC_SETTINGS, None)],
}
BATCH, BATCHES = 25, 8  # a median of fewer steps is one page of noise from failing
GOAL_PER_OPENING = 200 * 1024 / 1000  # B: 1000 openings within 200 KB


def memory(pid: int) -> dict[str, int]:
    """The Wine process's proportional set sizes in KB (smaps_rollup)."""
    out = {}
    for line in open(f"/proc/{pid}/smaps_rollup"):
        key, _, rest = line.partition(":")
        if key in ("Pss", "Pss_Anon", "Private_Dirty"):
            out[key] = int(rest.split()[0])
    return out


def reference_exe() -> str | None:
    exe = os.environ.get("ORAVIX_E2E_REFERENCE")
    return str(Path(exe).resolve()) if exe else None


class Clicks:
    """The steps that open a window: controls of the window of class cls by name, each with the
    panel it opens or None. Each is found in the running window when first clicked (an entry
    once its panel is open) and clicked at that point after: a thousand openings go as fast
    as the program answers, with no question of the probe between."""

    def __init__(self, s, cls: str, steps: list):
        self.s, self.cls, self.steps, self.points = s, cls, steps, {}

    def point(self, step: int) -> tuple[int, int]:
        if step not in self.points:
            self.points[step] = self.s.center(self.s.control(self.cls, self.steps[step][0]))
        return self.points[step]


class DialogMemory(ProgramTestCase):
    """Private memory left by opening and closing each dialog: 1000 openings within
    200 KB. Should one keep more, a plain Win32 program that opens a popup of the help
    window's make (fixtures/dialog_churn.cpp) in the same prefix shows what Wine itself
    keeps; what Wine keeps is not ours to remove."""

    runs_alone = True  # memory read while others' Wine sessions churn would not be the program's alone

    def open_and_close(self, app, clicks: "Clicks", window: str, rounds: int) -> int:
        """Clicks the places that open the window and closes it with Escape, each step as soon as
        the program has answered the last (its panel open, the window shown and active, the window
        gone); returns how many windows were seen to open and close. A round whose window does not
        come is passed over, as a hand would click again: the count tells how many came. (No relay
        trace: a thousand openings would write 150 MB of it; a window opened but not seen is not
        counted, which only raises the bytes an opening is charged.)"""
        came = 0
        for i in range(rounds):
            # Not twice on one spot: a press on the spot of the last one within the double-click
            # time is a double click (a plain owner-drawn button then tells no click).
            came += self.open_once(app, clicks, window, -5 if i % 2 else 5)
        time.sleep(0.5)  # the closing sound's own thread done before memory is read
        return came

    def open_once(self, app, clicks: "Clicks", window: str, dx: int) -> bool:
        def panel_open(panel):
            node = self.s.probe("control", MAIN, panel)[1]
            return bool(node) and node["local"][1] == 44

        def active():
            fg = self.s.probe("focus")[1]["foreground"]
            return fg is not None and fg["class"] == window

        for step, (_, panel) in enumerate(clicks.steps):
            x, y = clicks.point(step)
            self.s.click(x + dx, y)  # held 100 ms, as a hand does
            if panel:
                try:
                    self.s.wait_until(lambda: panel_open(panel), 5, interval=0.01, what=f"{panel} open")
                except TimeoutError:
                    return False
        if self.s.probe("wait", window, "5")[0] != 0:
            return False
        try:
            self.s.wait_until(active, 5, interval=0.01, what=f"{window} active")
        except TimeoutError:
            if self.s.probe("gone", window, "0")[0] == 0:
                return False  # it went by itself
            raise
        self.s.key("Escape")
        self.s.wait_gone(window, 10)
        return True

    def growth(self, app, clicks: "Clicks", window: str) -> tuple[float, str]:
        """Bytes of Pss_Anon an opening leaves, after a first round of 20: the median over
        batches of 25. Wine keeps about a megabyte more or less at times (with the sounds;
        not without them), for one batch or several: each reading is set against the last
        one that held as many of those megabytes. A leak grows every batch alike."""
        first = self.open_and_close(app, clicks, window, 20)
        self.assertGreater(first, 10, f"{window}: the first round hardly opened anything")
        time.sleep(1.0)
        samples, opened = [memory(app.pid)["Pss_Anon"]], [0]
        for _ in range(BATCHES):
            n = self.open_and_close(app, clicks, window, BATCH)
            self.assertGreater(n, BATCH * 3 // 4, f"{window}: too few openings to judge")
            samples.append(memory(app.pid)["Pss_Anon"])
            opened.append(opened[-1] + n)
        low = min(samples)
        last: dict[int, int] = {}
        steps = []
        for i, kb in enumerate(samples):
            megabytes = round((kb - low) / 1000)
            if megabytes in last:
                j = last[megabytes]
                steps.append((kb - samples[j]) * 1024 / (opened[i] - opened[j]))
            last[megabytes] = i
        each = statistics.median(steps)
        return each, (f"{window}: Pss_Anon {samples} KB after each {BATCH} openings, "
                      f"{each:.0f} B an opening (median of {len(steps)})")

    def test_many_openings_leave_no_more_than_the_system_keeps(self):
        self.start()
        ours = {}
        for window, clicks in OPENERS.items():
            with self.subTest(window=window):
                ours[window] = self.growth(self.app, Clicks(self.s, MAIN, clicks), window)
        self.app.kill()
        lines = [line for _, line in ours.values()]
        # 1000 openings within 200 KB: 200 B an opening, which a batch leaving one page
        # (164 B an opening) passes and two pages fail. Should this Wine keep more than
        # that itself, the popup program shows it: half as much again is allowed then.
        allowed, ref_line = GOAL_PER_OPENING, "no reference needed"
        if any(each > allowed for each, _ in ours.values()):
            churn = self.s.launch(reference_exe(), name="dialog_churn")
            self.s.wait_window("Reference.Main", app=churn)
            ref, ref_line = self.growth(churn, Clicks(self.s, "Reference.Main", [(HELP_BUTTON, None)]), "Reference.Popup")
            churn.kill()
            lines.append(ref_line)
            allowed = max(allowed, 1.5 * ref)
        with open(self.artifacts / "memory.txt", "a") as f:
            f.write("".join(f"{line}\n" for line in lines))
        for window, (each, line) in ours.items():
            with self.subTest(window=window):
                self.assertLessEqual(each, allowed, f"{line}: {each * 1000 / 1024:.0f} KB over 1000 openings\n"
                                                    f"against {ref_line}")
