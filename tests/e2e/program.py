"""Driving the real oravix.exe: start it, reach its controls with real pointer
and keyboard input at the places the window description gives them, read its
message boxes, and pick clock-time targets that the host clock will reach."""

from __future__ import annotations

import datetime as dt
import re
import time
import unittest

import harness
from harness import E2ETestCase, ProbeError

MAIN = "Oravix.MainWindow"
MODE_DIALOG = "Oravix.ModeSelectDialog"
ALREADY_RUNNING = "Oravix.AlreadyRunningBox"
MESSAGE_BOX = "#32770"

# The controls the tests press, by name; their places are read back from the running window.
START_BUTTON = "定时图形按钮"      # "开始" of the clock time
COUNTDOWN_START = "计时图形按钮"   # "开始" of the countdown, in its place
CHANGE_BUTTON = "定时更改按钮"     # "更改"
HIDE_BUTTON = "图形按钮4"          # "隐藏"
HELP_BUTTON = "图形按钮5"          # "帮助"
EXIT_BUTTON = "图形按钮6"          # "退出"
CLOSE_BUTTON = "图形按钮1"         # the red cross in the title bar
SYSTEM_MENU = "超级按钮1"          # "&S.系统设置"
HELP_MENU = "超级按钮3"            # "&H.帮助"
BASIC_SETTINGS = "超级按钮5"       # "&U.基本设置" in the open system panel
EXIT_ENTRY = "超级按钮7"           # "&X.退出程序" in the open system panel
PANEL_OF = {SYSTEM_MENU: "外形框2", "超级按钮2": "外形框1", HELP_MENU: "外形框3"}

TIME_FIELDS = ("时编辑框", "分编辑框", "秒编辑框")
ALL_TIME_FIELDS = TIME_FIELDS + ("时编辑框1", "分编辑框1", "秒编辑框1")

CLOCK_TEXT = re.compile(r"^ 现在时间：(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)$")


def near(rgb, want, tol: int = 16) -> bool:
    """Every channel within tol."""
    return all(abs(a - b) <= tol for a, b in zip(rgb, want))


def date_text(d: dt.date) -> str:
    return f"{d.year}年{d.month}月{d.day}日"


def wall_time(raw: float) -> float:
    """A relay timestamp (CLOCK_MONOTONIC_RAW) as a Unix time."""
    return raw + (time.time() - harness.monotonic_raw())


def background_point(s: harness.WineSession) -> tuple[int, int]:
    """A point of MainWindow's background label alone, right of the menu bar: no button, panel,
    page or separator, read from the running window."""
    ctrls = s.controls(MAIN)
    bar, background = ctrls[HELP_MENU]["rect"], ctrls["标签1"]["rect"]
    return (bar[0] + bar[2] + background[0] + background[2]) // 2, bar[1] + bar[3] // 2


def safe_target(ahead: float) -> dt.datetime:
    """The whole second about `ahead` s from now, on today's date.

    Each of hour, minute and second is compared on its own, so a later time of
    the same day is never reached early and always fires on its own second; only
    a target past midnight is refused (its hour is below the current one). Near
    midnight, wait for the new day.
    """
    while True:
        now = dt.datetime.now()
        target = (now + dt.timedelta(seconds=ahead)).replace(microsecond=0) + dt.timedelta(seconds=1)
        if target.date() == now.date():
            return target
        time.sleep((target.replace(hour=0, minute=0, second=0) - now).total_seconds() + 0.2)


@unittest.skipUnless(harness.exe_under_test(), "no oravix.exe (run_all.py --exe)")
class ProgramTestCase(E2ETestCase):
    """Helpers for one running oravix.exe (self.app) and its MainWindow."""

    app: harness.App

    def start(self, *, relay: bool | None = None, splash: str = "click", env: dict[str, str] | None = None,
              debug: str | None = None) -> harness.App:
        """Starts oravix.exe, traced if the class reads calls (reads_calls) unless relay says.
        The start-up picture lies over the task page and the command column for its first 3 s:
        splash="click" clicks it away, "wait" waits for it to go, "keep" leaves it."""
        if relay is None:
            relay = bool(self.traced_calls())
        if getattr(self, "app", None) is not None and self.app.running():
            self.app.kill()  # left by a failed case of a table; a second copy would be refused
        self.app = self.s.launch(harness.exe_under_test(), relay=relay, name="oravix", env=env, debug=debug)
        try:
            win = self.s.wait_window(MAIN, app=self.app)
        except RuntimeError:
            # oravix.exe started without orders never ends with 1 before its window: that is Wine
            # failing to start the process (exit 1, nothing written; seen now and then on a loaded
            # machine). Started once more, and said in the run's list of restarts.
            if self.app.running() or self.app.proc.returncode != 1 or self.app.stdout() or self.app.stderr():
                raise
            self.s.restarts.append(f"{self.s.test_dir.name}: Wine did not start oravix.exe (exit 1, no output); started again")
            self.app = self.s.launch(harness.exe_under_test(), relay=relay, name="oravix", env=env, debug=debug)
            win = self.s.wait_window(MAIN, app=self.app)
        self.pid = win["pid"]
        self.origin = tuple(self.s.tree(MAIN)["client_screen"][:2])
        if splash == "click":
            self.s.click(*self.splash_spot())
        if splash != "keep":
            self.wait_splash_gone()
        return self.app

    def splash_spot(self) -> tuple[int, int]:
        """A point of the start-up picture that lies over a plain label (剩余时间标签), should the
        picture be gone already."""
        ctrls = self.s.controls(MAIN)
        return harness.middle(harness.overlap(ctrls["图片框2"]["rect"], ctrls["剩余时间标签"]["rect"]))

    def wait_splash_gone(self, timeout: float = 10) -> None:
        self.s.wait_until(lambda: not self.s.control(MAIN, "图片框2")["visible"], timeout,
                          what="start-up picture hidden")

    def main_window(self) -> dict:
        wins = [w for w in self.s.windows() if w["class"] == MAIN]
        self.assertEqual(len(wins), 1, wins)
        return wins[0]

    def click_main(self, name: str) -> None:
        """Clicks the middle of a control of MainWindow, found by name."""
        self.s.click_control(MAIN, name)

    def open_panel(self, button: str) -> None:
        """Clicks a menu-bar button and waits for its panel to open under it."""
        self.click_main(button)
        panel = PANEL_OF[button]
        self.s.wait_until(lambda: self.s.control(MAIN, panel)["local"][1] == 44 or None, 5,
                          what=f"{panel} open under {button}")

    def enter_target(self, hour: str, minute: str = "", second: str = "") -> None:
        """Types into the first page's hour, minute and second fields, replacing what they hold."""
        ctrls = self.s.controls(MAIN)
        wanted = dict(zip(TIME_FIELDS, (hour, minute, second)))
        for field, text in wanted.items():
            self.s.click(*self.s.center(ctrls[field]))
            self.s.key("End", "BackSpace", "BackSpace")
            if text:
                self.s.type(text)
        self.s.wait_until(lambda: {f: c["text"] for f, c in self.s.controls(MAIN).items() if f in wanted} == wanted,
                          5, what=f"time fields hold {wanted}")

    def type_into(self, field: str, text: str) -> None:
        """Clicks a field of MainWindow and enters text after what it holds."""
        self.s.click_control(MAIN, field)
        if text.isascii():
            self.s.type(text)
        else:
            # Chinese comes in as an input method commits it, whole. xdotool would bind each
            # character to a spare key for an instant; on a busy machine Wine reads the key
            # after the binding is gone, and the character is lost.
            self.s.set_clipboard(text)
            self.s.key("ctrl+v")
        self.s.wait_until(lambda: self.s.control(MAIN, field)["text"] == text, 5, what=f"{field} holds {text!r}")

    def fields_enabled(self) -> dict[str, bool]:
        ctrls = self.s.controls(MAIN)
        return {f: ctrls[f]["enabled"] for f in ALL_TIME_FIELDS}

    def wait_fields_enabled(self, enabled: bool, timeout: float = 5) -> None:
        self.s.wait_until(lambda: all(v == enabled for v in self.fields_enabled().values()), timeout,
                          what=f"six time fields {'enabled' if enabled else 'disabled'}")

    def message_box(self, timeout: float = 5) -> tuple[dict, str]:
        """The program's modal message box (a top-level #32770) and its message text."""
        def find():
            return [w for w in self.s.windows(all=True)
                    if w["class"] == MESSAGE_BOX and w["visible"] and w["pid"] == self.pid]
        box = self.s.wait_until(find, timeout, what="message box")[0]
        tree = self.s.tree(MESSAGE_BOX)
        texts = [c["text"] for c in tree["children"] if c["class"] == "Static" and c["text"]]
        self.assertEqual(len(texts), 1, tree)
        return box, texts[0]

    def open_mode_dialog(self) -> None:
        """系统设置 > 基本设置, with real clicks."""
        self.open_panel(SYSTEM_MENU)
        self.click_main(BASIC_SETTINGS)
        self.s.wait_window(MODE_DIALOG, timeout=10, app=self.app)

    def choose_mode(self, choice: str) -> None:
        """Prepares a page as a user does: choice is the mode dialog's radio button
        (定时单选框, 倒时单选框 or 其他单选框), then 确定."""
        self.open_mode_dialog()
        self.s.click_control(MODE_DIALOG, choice)
        self.s.wait_until(lambda: self.s.control(MODE_DIALOG, choice).get("checked") == 1 or None, 5,
                          what=f"{choice} checked")
        self.s.click_control(MODE_DIALOG, "图形按钮1")
        self.s.wait_gone(MODE_DIALOG, 10)

    def no_message_box(self) -> bool:
        try:
            return not any(w["class"] == MESSAGE_BOX and w["visible"] for w in self.s.windows(all=True))
        except ProbeError:
            return False
