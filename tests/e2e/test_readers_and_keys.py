"""What a screen reader hears of changes that move no focus, and the warning box by keys.
A WinEvent hook in another process (fixtures/winevent_log.cpp, out of context) writes each
name change and alert: arming, pause and continue, the warning's count, the cancel. The box's
取消 is pressed with Ctrl+Alt+C while the user types in Notepad, whose focus stays; a key
another program holds first (fixtures/session_keys.cpp) is neither claimed nor named, and
WM_HOTKEY posted by another program when no box holds the keys, also while Oravix is stopped,
presses nothing. (Wine raises no name change for a window's new text: each heard here is the
program's own.)"""

from __future__ import annotations

import json
import os
import re
import signal
import time
import unittest
from pathlib import Path

import harness
from program import MAIN, START_BUTTON
from test_accessibility import Reading
from test_warning_box import BOX, LENGTH, LINE, WarningBox

ORAVIX = "Oravix."
KEY_LINES = ("编辑框3", "编辑框4")


def fixture(stem: str) -> Path:
    return harness.fixture_exe(f"{stem}.exe")


def windows_path(path: Path) -> str:
    return "Z:" + str(path).replace("/", "\\")


class ReadersAndKeys(Reading, WarningBox):
    def listen(self) -> Path:
        """Starts the hook; once this returns, every event of another process is written."""
        log = self.artifacts / "winevents.jsonl"
        hook = self.s.launch(fixture("winevent_log"),
                             windows_path(log), name="winevent_log")
        self.s.wait_until(lambda: "ready" in hook.stdout() or None, 20, what="hook ready")
        return log

    def heard(self, log: Path) -> list[dict]:
        events = [json.loads(line) for line in log.read_text(encoding="utf-8").splitlines() if line.strip()]
        return [e for e in events if e["class"].startswith(ORAVIX)]

    def key_lines(self) -> list[str]:
        return [self.s.control(BOX, name)["text"] for name in KEY_LINES]

    def test_keys_cancel_from_notepad_and_a_reader_hears_each_change(self):
        log = self.listen()
        self.arm_countdown(notepad=False)
        # Paused and continued by the pointer before the user goes to type elsewhere.
        self.s.click_control(MAIN, "超级按钮4")
        self.s.wait_text(MAIN, "超级按钮4", "继续")
        time.sleep(1.2)  # the caption's two changes a second apart: neither waits
        self.s.click_control(MAIN, "超级按钮4")
        self.s.wait_text(MAIN, "超级按钮4", "暂停")
        self.s.launch("notepad", name="notepad")
        x, y, w, h = self.s.wait_window("Notepad", timeout=20)["rect"]
        self.s.click(x + w // 2, y + h // 2)
        self.s.type("abc")
        self.s.wait_until(lambda: self.notepad_text() == "abc" or None, 5, what="typed in Notepad")

        box = self.s.wait_window(BOX, timeout=LENGTH + 10)
        self.s.wait_until(lambda: self.key_lines()[0] or None, 5, what="the keys said")
        self.assertEqual(self.key_lines(), ["按 Ctrl+Alt+C 取消", "按 Ctrl+Alt+P 推迟10分钟"])
        read = self.by_control(self.acc(BOX, "acc-box-keys.json"))
        self.assertEqual((read["图形按钮1"]["name"], read["图形按钮1"]["shortcut"]), ("取消", "Ctrl+Alt+C"))
        self.assertEqual((read["图形按钮3"]["name"], read["图形按钮3"]["shortcut"]), ("推迟10分钟", "Ctrl+Alt+P"))
        bx, by, bw, bh = box["rect"]
        self.s.screenshot("warning_box_keys.png", region=(bx - 10, by - 10, bw + 20, bh + 20))
        # Past the count of 20, which a reader hears.
        self.s.wait_until(lambda: int(re.search(r"\d+", self.s.control(BOX, "编辑框1")["text"]).group()) <= 18 or None,
                          20, what="the count past 20")
        self.assertEqual(self.s.probe("focus")[1]["foreground"]["class"], "Notepad")

        self.s.key("ctrl+alt+c")
        self.s.wait_gone(BOX, 5)
        self.s.wait_text(MAIN, "现在时间标签3", " 剩余时间：已取消")
        focus = self.s.probe("focus")[1]
        self.assertEqual(focus["foreground"]["class"], "Notepad", "the focus stays where the user types")
        self.assertEqual(self.notepad_text(), "abc", "the combination went to the box, not into the text")
        self.s.type("def")
        self.s.wait_until(lambda: self.notepad_text() == "abcdef" or None, 5, what="typing goes on")

        time.sleep(1.5)  # the last events on their way
        events = self.heard(log)
        (self.artifacts / "heard.json").write_text(json.dumps(events, ensure_ascii=False, indent=1), encoding="utf-8")
        said = [(e["event"], e["control"], e["name"]) for e in events]

        def index(event: str, control: str, pattern: str) -> int:
            for i, (ev, c, name) in enumerate(said):
                if ev == event and c == control and re.search(pattern, name):
                    return i
            self.fail(f"not heard: {event} {control} {pattern}")

        order = [index("alert", "现在时间标签3", r"^剩余时间：0时0分40秒后执行$"),
                 index("name", "超级按钮4", "^继续$"),
                 index("name", "超级按钮4", "^暂停$"),
                 index("alert", "PowerWarningBox", "关机警告框"),
                 index("name", "编辑框1", "^将在 20 秒后关闭系统$"),
                 index("alert", "现在时间标签3", "^剩余时间：已取消$")]
        self.assertEqual(order, sorted(order), said)
        counts = [name for ev, c, name in said if ev == "name" and c == "编辑框1"]
        self.assertNotIn("将在 25 秒后关闭系统", counts, "the count is heard each ten seconds, not each second")
        # At most one name change a second for each control (a late delivery allowed for).
        last: dict[str, int] = {}
        for e in events:
            if e["event"] != "name":
                continue
            if e["control"] in last:
                self.assertGreater(e["t"] - last[e["control"]], 800, e)
            last[e["control"]] = e["t"]
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])

    def test_a_key_another_program_holds_is_neither_claimed_nor_named(self):
        holder = self.s.launch(fixture("session_keys"), "hold", "300", name="holder")
        self.s.wait_until(lambda: "held" in holder.stdout() or None, 20, what="Ctrl+Alt+C held first")
        armed = self.arm_countdown()
        box = self.wait_box(armed)
        self.s.wait_until(lambda: self.key_lines()[0] or None, 5, what="the keys said")
        self.assertEqual(self.key_lines(), ["按 Ctrl+Alt+P 推迟10分钟", ""])
        read = self.by_control(self.acc(BOX))
        self.assertNotEqual(read["图形按钮1"]["shortcut"], "Ctrl+Alt+C")
        bx, by, bw, bh = box["rect"]
        self.s.screenshot("warning_box_one_key.png", region=(bx - 10, by - 10, bw + 20, bh + 20))
        # The holder's, not the box's.
        self.s.key("ctrl+alt+c")
        self.s.wait_until(lambda: "pressed" in holder.stdout() or None, 5, what="the holder got its key")
        time.sleep(1.0)
        self.assertTrue([w for w in self.s.windows() if w["class"] == BOX], "the box was pressed by a key it has not")
        self.s.key("ctrl+alt+p")
        self.s.wait_gone(BOX, 5)
        self.s.wait_until(lambda: (m := LINE.match(self.s.control(MAIN, "现在时间标签3")["text"])) and int(m.group(1)) >= 9
                          or None, 5, what="postponed ten minutes")
        self.assertEqual(self.s.probe("focus")[1]["foreground"]["class"], "Notepad")
        time.sleep(max(0.0, armed + LENGTH + 2 + 3 - time.time()))
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])

    def test_hotkey_messages_of_another_program_press_nothing_also_across_a_stop(self):
        sender = fixture("session_keys")

        def post(first: int = 0, last: int = 64, letter: str = "C") -> None:
            app = self.s.launch(sender, "post", str(first), str(last), letter, name="poster")
            app.wait_for_exit(20)
            self.assertIn("posted=", app.stdout())

        armed = self.arm_countdown(notepad=False)  # 开始 is pressed again below
        post()  # no box: nothing holds the keys
        time.sleep(1.0)
        self.assertRegex(self.s.control(MAIN, "现在时间标签3")["text"], LINE)
        self.wait_box(armed)
        # The box up: ids it never held with its keys, and its ids with a combination it does not hold.
        post(1000, 1064)
        post(0, 64, "X")
        time.sleep(1.0)
        self.assertTrue([w for w in self.s.windows() if w["class"] == BOX], "pressed by a key it does not hold")
        self.s.key("ctrl+alt+c")
        self.s.wait_gone(BOX, 5)
        # Stopped with the box gone: a real press and the posts queue up; continued, nothing new is cancelled.
        os.kill(self.app.pid, signal.SIGSTOP)
        try:
            self.s.key("ctrl+alt+c")
            post()
        finally:
            os.kill(self.app.pid, signal.SIGCONT)
        self.s.wait_text(MAIN, "现在时间标签3", " 剩余时间：已取消")
        self.click_main(START_BUTTON)  # the same 40 s again
        second = self.s.wait_window(BOX, timeout=LENGTH + 10)
        first = self.count()
        time.sleep(2.5)
        self.assertTrue([w for w in self.s.windows() if w["class"] == BOX], "a stale key cancelled the new moment")
        self.assertLess(self.count(), first)
        self.assertTrue(second)
        self.s.key("ctrl+alt+c")  # the new box's own keys work
        self.s.wait_gone(BOX, 5)
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])


def load_tests(loader, tests, pattern):
    """This file's cases only: the warning box's own run from its file."""
    suite = unittest.TestSuite()
    suite.addTests(ReadersAndKeys(name) for name in loader.getTestCaseNames(ReadersAndKeys) if name in vars(ReadersAndKeys))
    return suite


if __name__ == "__main__":
    unittest.main()
