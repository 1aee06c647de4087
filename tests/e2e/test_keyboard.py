"""The keyboard on the real oravix.exe: Tab reaches only controls a person can
see, in the order of the layout, with the focus rectangle on picture buttons;
Enter and Escape, which a dialog box turns into OK and Cancel, change nothing."""

import datetime as dt
import re
import subprocess
import time

import harness
from harness import EWX_FORCE, EWX_REBOOT, REPO, WINE, E2ETestCase, Image, monotonic_raw, reads
from program import COUNTDOWN_START, EXIT_BUTTON, MAIN, MODE_DIALOG, START_BUTTON, TIME_FIELDS, ProgramTestCase, safe_target
from test_look import differences, picture
from test_tray import TrayTestCase

# The first page with the clock-time buttons shown, as at start-up.
TAB_ORDER = ["时编辑框", "分编辑框", "秒编辑框", "关机", "重启", "注销", "待机", "其他操作按钮",
             "定时图形按钮", "定时更改按钮", "图形按钮4", "图形按钮5", "图形按钮6",
             "超级按钮1", "超级按钮2", "超级按钮3", "图形按钮1"]
# Dialog commands that Enter, Escape and the like send: IDOK .. IDCONTINUE.
DIALOG_COMMANDS = range(1, 12)


def inside(rect, outer) -> bool:
    x, y, w, h = rect
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


class Keyboard(ProgramTestCase):
    judges_time = False

    def focused(self) -> str | None:
        focus = self.s.probe("focus")[1]["focus"]
        return focus["name"] if focus else None

    def tab(self, keys: str = "Tab") -> str:
        """Presses keys; returns the control that has the focus afterwards."""
        before = self.focused()
        self.s.key(keys)
        return self.s.wait_until(lambda: (f := self.focused()) != before and f, 5, what=f"focus moved on by {keys}")

    def test_tab_reaches_only_what_can_be_seen(self):
        app = self.start(relay=False)
        window = self.main_window()["rect"]
        seen = []
        for _ in range(len(TAB_ORDER) + 1):
            name = self.tab()
            node = self.s.control(MAIN, name)
            with self.subTest(step=len(seen), control=name):
                self.assertTrue(node["visible"] and node["enabled"], node)
                self.assertTrue(inside(node["rect"], window), f"{name} at {node['rect']}, outside {window}")
            seen.append(name)
        self.assertEqual(seen, TAB_ORDER + TAB_ORDER[:1])
        self.assertEqual(self.tab("shift+Tab"), TAB_ORDER[-1])

        # Back to 退出: the platform's dotted focus rectangle lies 3 pixels inside it, and
        # nothing else of its picture changes.
        while self.focused() != "图形按钮6":
            self.tab("shift+Tab")
        self.s.wait_until(lambda: self.focus_ring(), 5, interval=0.1, what="focus rectangle on 退出")
        x, y, w, h = self.exit_rect()
        diff = self.focus_ring()
        ring = {(x + i, y + j) for i in range(3, w - 3) for j in (3, h - 4)} | \
               {(x + i, y + j) for i in (3, w - 4) for j in range(3, h - 3)}
        off_ring = [d for d in diff if (d[0], d[1]) not in ring]
        self.assertFalse(off_ring, f"changed outside the focus rectangle: {off_ring[:5]}")
        self.assertGreater(len(diff), len(ring) // 3, "too little of a focus rectangle")
        self.assertTrue(self.main_window()["visible"])
        self.assertTrue(app.running())

    def exit_rect(self) -> tuple[int, int, int, int]:
        """退出 in client coordinates, where the running window has it."""
        x, y, w, h = self.s.control(MAIN, EXIT_BUTTON)["rect"]
        return x - self.origin[0], y - self.origin[1], w, h

    def focus_ring(self) -> list:
        """Pixels of 退出 that differ from its normal picture (client x, y, got, want)."""
        x, y, w, h = self.exit_rect()
        shot = self.s.screenshot("focus-on-exit.png", region=(self.origin[0] + x, self.origin[1] + y, w, h))
        shot = Image(shot.width, shot.height, shot.data, origin=(x, y))
        return differences(shot, picture("btn_exit_normal.gif"), x, y)

    def test_the_fourth_pages_kinds_and_the_path_are_reached_in_their_rows_order(self):
        """The kinds' first row, the list (or the path and 浏览 in its place), 文件不变 beside it,
        then the minutes; Space on 文件不变 puts the path where the list was."""
        def where() -> str | None:
            # The list's line is its edit, which has no name of ours: a reader hears the list.
            focus = self.s.probe("focus", "acc")[1]["focus"] or {}
            return focus.get("name") or (focus.get("acc") or {}).get("name")

        def walk(keys: str, count: int) -> list[str]:
            seen = []
            for _ in range(count):
                before = where()
                self.s.key(keys)
                seen.append(self.s.wait_until(lambda: (f := where()) != before and f, 5, what=f"focus moved on by {keys}"))
            return seen

        self.start()
        self.choose_mode("完成单选框")
        self.s.click_control(MAIN, "程序结束单选框")
        self.s.wait_until(lambda: where() == "程序结束单选框", 5, what="the focus on 程序结束")
        self.assertEqual(walk("Tab", 4), ["程序空闲单选框", "下载完成单选框", "等待的程序", "文件不变单选框"])
        self.s.key("space")
        self.s.wait_until(lambda: self.s.control(MAIN, "文件路径编辑框")["visible"], 5, what="the path in the list's place")
        self.assertEqual(walk("shift+Tab", 3), ["文件浏览按钮", "文件路径编辑框", "下载完成单选框"])
        self.assertEqual(walk("Tab", 4), ["文件路径编辑框", "文件浏览按钮", "文件不变单选框", "空闲分钟编辑框"])

    @reads("ExitWindowsEx")
    def test_enter_and_escape_change_nothing(self):
        app = self.start()
        tree = self.s.tree(MAIN)
        answering = [c["name"] for c in tree["children"] if c["id"] in DIALOG_COMMANDS]
        self.assertEqual(answering, [], "controls answer the dialog commands of Enter and Escape")

        def state():
            ctrls = self.s.controls(MAIN)
            return {n: (c["text"], c["enabled"], c["visible"], c.get("checked")) for n, c in ctrls.items()
                    if not n.startswith(("现在时间标签", "时间标签", "剩余时间标签"))}  # the clocks tick on

        # In each field of the page, with digits in it.
        for field, digits in zip(TIME_FIELDS, ("23", "30", "15")):
            self.s.click_control(MAIN, field)
            self.s.type(digits)
        self.s.wait_until(lambda: self.s.control(MAIN, "秒编辑框")["text"] == "15" or None, 5, what="fields filled")
        before = state()
        for field in TIME_FIELDS:
            for key in ("Return", "Escape"):
                with self.subTest(field=field, key=key):
                    self.s.click_control(MAIN, field)
                    self.s.key(key)
                    time.sleep(0.3)
                    self.assertEqual(state(), before)
                    self.assertTrue(self.no_message_box())

        # With a schedule armed: the fields are locked, the focus is on 开始.
        target = safe_target(180)
        self.enter_target(str(target.hour), str(target.minute), str(target.second))
        self.click_main(START_BUTTON)
        self.wait_fields_enabled(False)
        self.s.wait_until(lambda: self.s.control(MAIN, "剩余时间标签")["text"].startswith(" 剩余时间：") or None, 3,
                          what="remaining time shown")
        before = state()
        for key in ("Return", "Escape", "Return"):
            self.s.key(key)
        remaining = self.s.control(MAIN, "剩余时间标签")["text"]
        self.s.wait_until(lambda: self.s.control(MAIN, "剩余时间标签")["text"] != remaining or None, 5,
                          what="remaining time still counting")
        self.assertEqual(state(), before)
        self.assertTrue(self.no_message_box())
        self.assertLess(dt.datetime.now(), target, "the target came during the test; raise the lead")
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

    def test_enter_and_escape_leave_a_countdown_running(self):
        self.start()
        self.choose_mode("倒时单选框")
        self.s.click_control(MAIN, "编辑框2")
        self.s.type("5")
        self.click_main(COUNTDOWN_START)
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签3")["text"].startswith(" 剩余时间：") or None, 5,
                          what="countdown running")
        for key in ("Return", "Escape", "Return"):
            self.s.key(key)
        shown = self.s.control(MAIN, "现在时间标签3")["text"]
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签3")["text"] != shown or None, 5,
                          what="countdown still counting")
        ctrls = self.s.controls(MAIN)
        self.assertEqual([ctrls[f]["enabled"] for f in ("编辑框1", "编辑框2", "编辑框3", "计时图形按钮")], [False] * 4)

    def test_access_keys_keep_one_panel_and_choose_in_the_open_one_first(self):
        self.start(relay=False)

        def open_panels():
            ctrls = self.s.controls(MAIN)
            return sorted(p for p in ("外形框1", "外形框2", "外形框3")
                          if ctrls[p]["visible"] and ctrls[p]["local"][1] == 44)

        self.s.key("alt+s")
        self.s.wait_until(lambda: open_panels() == ["外形框2"], 5, what="系统设置's panel open")
        # H: nothing in the system panel carries it, so the menu bar's 帮助 does; the other panel closes.
        self.s.key("alt+h")
        self.s.wait_until(lambda: "外形框3" in open_panels(), 5, what="帮助's panel open")
        self.assertEqual(open_panels(), ["外形框3"])
        self.s.screenshot("alt-s-alt-h.png")
        # H again: 即时帮助 in the open panel, before the menu bar's 帮助.
        self.s.key("alt+h")
        self.s.wait_window("Oravix.HelpWindow", timeout=10, app=self.app)
        self.assertEqual(open_panels(), [])



# Each dialog opened by access keys alone (the menu bar's, then its open panel's) and closed by a key.
DIALOGS_BY_KEYS = [
    ("Oravix.ModeSelectDialog", ["alt+s", "alt+u"], "Return"),
    ("Oravix.HelpWindow", ["alt+h", "alt+h"], "Escape"),
    ("Oravix.AboutAuthorWindow", ["alt+h", "alt+a"], "Return"),
    ("Oravix.SoftwareNotesWindow", ["alt+h", "alt+k"], "Escape"),
    ("Oravix.PowerConfirmBox", ["alt+u", "alt+z"], "Escape"),  # Escape and Enter both answer 否
]


class KeysOnly(ProgramTestCase):
    """The program started, the pointer moved away from its window: keys alone from here."""

    def setUp(self):
        super().setUp()
        self.before_start()
        self.app = self.start()
        win = self.main_window()["rect"]
        self.s.move(win[0] + win[2] + 200, win[1] + win[3] + 200)

    def before_start(self) -> None:
        """What the test needs running before Oravix, whose window then has the keys."""

    def state(self) -> tuple[str | None, str | None]:
        """The foreground window's class and the name of the focused control."""
        info = self.s.probe("focus")[1]
        fg, focus = info["foreground"], info["focus"]
        return (fg["class"] if fg else None), (focus["name"] if focus else None)

    def tab(self) -> tuple[str | None, str | None]:
        """Presses Tab and waits for the focus to move on; returns where it is."""
        before = self.state()
        self.s.key("Tab")
        return self.s.wait_until(lambda: (now := self.state()) != before and now, 5,
                                 what=f"the focus moved on from {before} by Tab")

    def tab_to(self, name: str) -> None:
        now = self.state()
        for _ in range(80):
            if now == (MAIN, name):
                return
            now = self.tab()
        self.fail(f"Tab never reached {name}")

    def wait_panel_open(self) -> None:
        """A menu-bar panel opened by its access key is in its place under the bar."""
        self.s.wait_until(lambda: any(self.s.control(MAIN, p)["local"][1] == 44 for p in ("外形框1", "外形框2", "外形框3"))
                          or None, 5, what="panel open")

    def choose_mode_by_keys(self, downs: int) -> None:
        """基本设置 by its access keys, the choice downs arrows below 定时, then Enter."""
        self.s.key("alt+s")
        self.wait_panel_open()
        self.s.key("alt+u")
        self.s.wait_window(MODE_DIALOG, timeout=10, app=self.app)
        for _ in range(downs):
            self.s.key("Down")
        self.s.key("Return")
        self.s.wait_gone(MODE_DIALOG, 10)


class KeyboardAlone(KeysOnly):
    """Dialogs give the focus back, the focus survives a button that disables itself,
    and Tab leaves a multi-line field."""

    judges_time = False

    @reads("ExitWindowsEx")
    def test_dialogs_opened_and_closed_by_keys_give_the_focus_back(self):
        self.tab_to("分编辑框")
        for cls, openers, closer in DIALOGS_BY_KEYS:
            with self.subTest(dialog=cls):
                before = self.state()
                self.s.key(openers[0])
                self.wait_panel_open()
                self.s.key(openers[1])
                self.s.wait_window(cls, timeout=10, app=self.app)
                self.s.wait_until(lambda: self.state()[0] == cls or None, 5, what=f"{cls} in the foreground")
                win = [w for w in self.s.windows() if w["class"] == cls][0]
                self.assertEqual(win.get("owner_class"), MAIN, win)
                self.s.key(closer)
                self.s.wait_gone(cls, 10)
                self.s.wait_until(lambda: self.state() == before or None, 5,
                                  what=f"{before[1]} focused in the active main window again, after {cls}")
                self.assertEqual(self.state(), before)
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])

    def test_start_by_space_hands_the_focus_to_pause(self):
        self.choose_mode_by_keys(1)  # 倒计时
        self.s.wait_until(lambda: self.s.control(MAIN, "计时图形按钮")["visible"] or None, 5, what="countdown page")
        self.tab_to("编辑框2")
        self.s.type("5")
        self.tab_to("计时图形按钮")
        self.s.key("space")
        self.s.wait_until(lambda: not self.s.control(MAIN, "计时图形按钮")["enabled"] or None, 5, what="开始 disabled")
        self.s.wait_until(lambda: self.state() == (MAIN, "超级按钮4") or None, 5, what="the focus on 暂停")
        self.s.key("Tab")
        self.s.wait_until(lambda: (s := self.state())[0] == MAIN and s[1] not in (None, "超级按钮4") or None, 5,
                          what="Tab moves on from 暂停")
        self.s.key("shift+Tab")
        self.s.wait_until(lambda: self.state() == (MAIN, "超级按钮4") or None, 5, what="Shift+Tab back on 暂停")

    def test_tab_leaves_the_reminder_text(self):
        self.choose_mode_by_keys(2)  # 其他任务
        self.tab_to("窗口内容编辑框")
        self.s.type("ab")
        self.s.key("Tab")
        self.s.wait_until(lambda: self.state()[1] == "程序结束单选框" or self.state()[1] == "定时图形按钮" or None, 5,
                          what="Tab out of 提醒内容")
        self.assertEqual(self.s.control(MAIN, "窗口内容编辑框")["text"], "ab")
        self.s.key("shift+Tab")
        self.s.wait_until(lambda: self.state()[1] == "窗口内容编辑框" or None, 5, what="Shift+Tab back into 提醒内容")
        self.s.key("shift+Tab")
        self.s.wait_until(lambda: self.state()[1] == "弹出窗口选择框" or None, 5, what="Shift+Tab out of 提醒内容")
        self.assertEqual(self.s.control(MAIN, "窗口内容编辑框")["text"], "ab")

    def test_tab_leaves_the_help_text(self):
        self.s.key("alt+h")
        self.wait_panel_open()
        self.s.key("alt+h")
        self.s.wait_window("Oravix.HelpWindow", timeout=10, app=self.app)
        help_cls = "Oravix.HelpWindow"
        now = self.state()
        for _ in range(6):
            if now == (help_cls, "编辑框1"):
                break
            now = self.tab()
        self.assertEqual(self.state(), (help_cls, "编辑框1"))
        self.s.key("Tab")
        self.s.wait_until(lambda: self.state()[1] not in (None, "编辑框1") or None, 5, what="Tab out of the help text")


# Each dialog closed each way: a key, or a click on one of its buttons (× and 确定, 关闭 or 否).
CLOSERS = [("Escape", None), ("Return", None), ("×", "图形按钮2"), ("确定", "图形按钮1")]
# s from the key press (or the click's press, held 0.1 s) to the return of the dialog's
# DestroyWindow, when no window of its title is left; about 0.05 s (0.15 s for a click) at rest.
CLOSED_WITHIN = 0.5


class DialogCloseTime(KeysOnly):
    """A dialog is gone within a fraction of a second of what closes it (it used to stay
    about 1.8 s: under a display without a window manager, Wine waited for one in every
    DestroyWindow), and the main window is active again with a focused control."""

    reads_calls = ("DestroyWindow",)

    def destroyed(self, hwnd: int, after: float):
        calls = [c for c in self.app.relay_calls("DestroyWindow")
                 if c.args and c.args[0] == hwnd and c.time and c.time >= after and c.ret_time]
        return calls[0] if calls else None

    def close_each_way(self, dialogs=DIALOGS_BY_KEYS, closers=CLOSERS) -> None:
        win = self.main_window()["rect"]
        elsewhere = (win[0] + win[2] + 200, win[1] + win[3] + 200)
        for cls, openers, _ in dialogs:
            for closer, button in closers:
                with self.subTest(dialog=cls, closer=closer):
                    self.s.key(openers[0])
                    self.wait_panel_open()
                    self.s.key(openers[1])
                    shown = self.s.wait_window(cls, timeout=10, app=self.app)
                    self.s.wait_until(lambda: self.state()[0] == cls or None, 5, what=f"{cls} active")
                    hwnd = int(shown["hwnd"], 16)
                    pressed = monotonic_raw()
                    if button:
                        self.s.click_control(cls, button)
                    else:
                        self.s.key(closer)
                    call = self.s.wait_until(lambda: self.destroyed(hwnd, pressed), 10, interval=0.05,
                                             what=f"{cls}'s DestroyWindow returned")
                    took = call.ret_time - pressed
                    self.assertLess(took, CLOSED_WITHIN, f"{cls} stayed {took:.2f} s after {closer} "
                                    f"({call.ret_time - call.time:.2f} s inside DestroyWindow)")
                    self.assertFalse([w for w in self.s.windows(all=True) if w["class"] == cls], "still there")
                    if button:
                        self.s.move(*elsewhere)
                    self.s.wait_until(lambda: (s := self.state())[0] == MAIN and s[1] not in (None, "MainWindow") or None,
                                      5, what=f"the main window active with a focused control after {cls}")

    def test_dialogs_go_at_once(self):
        self.close_each_way()


class DialogCloseTimeWithoutWindowManager(DialogCloseTime):
    """The same in a prefix as Wine makes it (its windows handed to a window manager), set
    up by scripts/wine_wm.sh as scripts/run.sh does on a display without one: this one."""

    fresh_prefix = True

    def setUp(self):
        E2ETestCase.setUp(self)
        self.s.reg_import("[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n\"Managed\"=\"Y\"\n")
        env = dict(self.s.env(), WINE=WINE)
        subprocess.run(["bash", str(REPO / "scripts" / "wine_wm.sh")], env=env, check=True, timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = self.start()
        win = self.main_window()["rect"]
        self.s.move(win[0] + win[2] + 200, win[1] + win[3] + 200)

    def test_dialogs_go_at_once(self):
        # The access keys reach the window with the pointer away from it: a panel opens.
        self.s.key("alt+s")
        self.wait_panel_open()
        self.s.key("Escape")
        self.close_each_way(DIALOGS_BY_KEYS[:2], CLOSERS[:1])


PANELS = {"超级按钮1": "外形框2", "超级按钮2": "外形框1", "超级按钮3": "外形框3"}


class PanelsByKeys(KeysOnly):
    """A menu-bar panel opened by its access key wherever the pointer is: the keys stay in
    it (arrows, Tab), Enter chooses, Escape or its letter closes it and the focus goes back."""

    judges_time = False

    def open_panels(self) -> list[str]:
        ctrls = self.s.controls(MAIN)
        return sorted(p for p in PANELS.values() if ctrls[p]["visible"] and ctrls[p]["local"][1] == 44)

    def wait_focus(self, want: tuple[str, str], what: str) -> None:
        self.s.wait_until(lambda: self.state() == want or None, 5, what=what)

    def test_panel_keys(self):
        self.tab_to("分编辑框")
        home = (MAIN, "分编辑框")
        x, y = self.origin
        # Wherever the pointer rests: away from the window, over the bar beside 帮助, over the
        # strip under the bar. A panel that the system's own move (not the pointer's) closed
        # would be gone again at once: it stays open until a key closes it.
        for rest in [None, (240, 35), (270, 55), (120, 35)]:
            with self.subTest(pointer=rest):
                if rest:
                    self.s.move(x + rest[0], y + rest[1])
                self.s.key("alt+s")
                self.wait_focus((MAIN, "超级按钮5"), "基本设置 focused in the open panel")
                time.sleep(0.3)  # a panel that closes by itself is closed by now
                self.assertEqual(self.open_panels(), ["外形框2"])
                self.assertEqual(self.state(), (MAIN, "超级按钮5"))
                if rest is None:
                    self.s.screenshot("panel-by-keys.png")
                self.s.key("Escape")
                self.s.wait_until(lambda: self.open_panels() == [] or None, 5, what="panel closed by Escape")
                self.wait_focus(home, "the focus back where it was")
        win = self.main_window()["rect"]
        self.s.move(win[0] + win[2] + 200, win[1] + win[3] + 200)

        # Round the entries: Down, Tab and Up stay in the panel; its letter closes it.
        self.s.key("alt+s")
        self.wait_focus((MAIN, "超级按钮5"), "基本设置 focused")
        for key, want in [("Down", "超级按钮6"), ("Tab", "超级按钮7"), ("Tab", "超级按钮5"), ("Up", "超级按钮7"),
                          ("shift+Tab", "超级按钮6"), ("Home", "超级按钮5"), ("End", "超级按钮7")]:
            with self.subTest(key=key):
                self.s.key(key)
                self.wait_focus((MAIN, want), f"{want} after {key}")
                self.assertEqual(self.open_panels(), ["外形框2"])
        self.s.key("alt+s")
        self.s.wait_until(lambda: self.open_panels() == [] or None, 5, what="panel closed by its letter")
        self.wait_focus(home, "the focus back after Alt+S")

        # A panel the pointer opened: Tab goes into it, Escape closes it and gives the focus back.
        self.s.click_control(MAIN, "超级按钮2")
        self.s.wait_until(lambda: self.open_panels() == ["外形框1"] or None, 5, what="执行命令's panel open")
        clicked = self.state()
        self.s.key("Tab")
        self.wait_focus((MAIN, "超级按钮8"), "Tab into the panel the pointer opened")
        self.s.key("Escape")
        self.s.wait_until(lambda: self.open_panels() == [] or None, 5, what="panel closed by Escape")
        self.wait_focus(clicked, "the focus back after the pointer's panel")
        self.s.move(win[0] + win[2] + 200, win[1] + win[3] + 200)
        self.tab_to("分编辑框")

        # Enter chooses: 关于作者 is the second entry of 帮助's; the window it opens gives the
        # focus back to where it was before the panel.
        self.s.key("alt+h")
        self.wait_focus((MAIN, "超级按钮15"), "即时帮助 focused")
        self.s.key("Down")
        self.wait_focus((MAIN, "超级按钮14"), "关于作者 focused")
        self.s.key("Return")
        self.s.wait_window("Oravix.AboutAuthorWindow", timeout=10, app=self.app)
        self.assertEqual(self.open_panels(), [])
        self.s.wait_until(lambda: self.state()[0] == "Oravix.AboutAuthorWindow" or None, 5, what="about active")
        self.s.key("Escape")
        self.s.wait_gone("Oravix.AboutAuthorWindow", 10)
        self.wait_focus(home, "the focus back after the about window")

        # 隐藏窗口 acts on a press, not a click: Space chooses it too. The window hides.
        self.s.key("alt+u")
        self.wait_focus((MAIN, "超级按钮8"), "the command panel's first entry focused")
        # Down its first column to 隐藏窗口, under the four; End is the second column's last.
        self.s.key("End")
        self.wait_focus((MAIN, "超级按钮18"), "End: 关闭显示器, the panel's last")
        self.s.key("Home", "Down", "Down", "Down", "Down")
        self.wait_focus((MAIN, "超级按钮11"), "隐藏窗口 focused")
        self.s.key("space")
        self.s.wait_gone(MAIN, 5)
        self.assertTrue(self.app.running())


class Walk(KeysOnly):
    """A task from its start to its end by keys alone, the pointer away from the window,
    the focus read after each step (the foreground window and its focused control; all of
    them in the test's focus-steps.txt), and a screenshot of its page with its focus ring."""

    judges_time = False
    reads_calls = ("ExitWindowsEx",)

    def setUp(self):
        super().setUp()
        self.steps: list[str] = []
        self.addCleanup(lambda: (self.artifacts / "focus-steps.txt").write_text("\n".join(self.steps) + "\n",
                                                                                  encoding="utf-8"))

    def step(self, what: str, want: tuple[str, str] | None = None) -> tuple[str | None, str | None]:
        """After a step: the foreground window and its focused control, once it is `want`
        (or, with none wanted, once some control of the active window has the focus)."""
        settled = (lambda s: s == want) if want else (lambda s: s[0] is not None and s[1] not in (None, "", s[0][7:]))
        try:
            self.s.wait_until(lambda: settled(self.state()) or None, 5, what=what)
        except TimeoutError:
            pass
        seen = self.state()
        self.steps.append(f"{what}: {seen}")
        self.assertTrue(settled(seen), f"after {what}: {seen}, not {want or 'a focused control'}")
        return seen

    def fill(self, field: str, text: str) -> None:
        self.tab_to(field)
        self.s.type(text)
        self.s.wait_until(lambda: self.s.control(MAIN, field)["text"] == text or None, 5, what=f"{field} = {text}")
        self.step(f"{text!r} typed into {field}", (MAIN, field))

    def press(self, button: str, key: str = "space") -> None:
        self.tab_to(button)
        self.step(f"Tab to {button}", (MAIN, button))
        self.s.key(key)

    def choose(self, first: str, arrows: int) -> str:
        """From a page's first power choice, arrows to the right: the one chosen."""
        self.tab_to(first)
        for _ in range(arrows):
            self.s.key("Right")
        ctrls = self.s.controls(MAIN)
        group = [n for n, c in ctrls.items() if n[:2] in ("关机", "重启", "注销", "待机") and n[2:] == first[2:]]
        chosen = self.s.wait_until(lambda: [n for n in group if self.s.control(MAIN, n)["checked"] == 1], 5,
                                   what="a power choice")[0]
        self.step(f"{arrows} x Right from {first}: {chosen} chosen", (MAIN, chosen))
        return chosen

    def x_focus(self) -> str:
        """The title of the X window that has the input focus (Wine's windows carry theirs)."""
        r = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], env=self.s.x_env(), capture_output=True,
                           text=True, timeout=30, stdin=subprocess.DEVNULL)
        return r.stdout.strip()

    def ring(self, name: str) -> None:
        x, y, w, h = self.main_window()["rect"]
        self.s.screenshot(f"{name}.png", region=(x, y, w, h))

    def close_box(self, cls: str, *keys: str) -> None:
        self.s.wait_window(cls, timeout=60, app=self.app)
        self.step(f"{cls} shown", (cls, "图形按钮1"))
        pressed = monotonic_raw()
        self.s.key(*keys)
        self.s.wait_gone(cls, 5)
        self.steps.append(f"{cls} gone {monotonic_raw() - pressed:.2f} s after {' '.join(keys)}")

    def requested(self, flags: int) -> None:
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=90)[0]
        self.assertEqual(call.args[0], flags)



class KeyboardWalks(Walk):
    """Each task by keys alone: a clock time, a countdown paused and continued, the third
    page's reminder, a schedule cancelled."""

    def test_clock_time(self):
        self.steps.append(f"started: {self.state()}")  # the window itself has the keys: Tab goes to the first field
        target = safe_target(20)
        for field, value in zip(TIME_FIELDS, (target.hour, target.minute, target.second)):
            self.fill(field, str(value))
        self.choose("关机", 1)  # 重启
        self.press("定时图形按钮")
        self.s.wait_until(lambda: not self.s.control(MAIN, "时编辑框")["enabled"] or None, 5, what="armed")
        self.step("armed by Space on 开始", (MAIN, "定时图形按钮"))
        self.ring("focus-clock-page")
        self.assertLess(dt.datetime.now(), target, "armed too late")
        # The warning box floats up without the focus: the keys stay with the page.
        self.s.wait_window("Oravix.PowerWarningBox", timeout=30, app=self.app)
        self.step("warning box shown", (MAIN, "定时图形按钮"))
        self.requested(EWX_REBOOT | EWX_FORCE)

    def test_countdown_with_pause_and_continue(self):
        self.choose_mode_by_keys(1)  # 倒计时
        self.step("倒计时 chosen by Enter")
        self.fill("编辑框3", "9")
        self.assertEqual(self.choose("关机1", 1), "重启1")
        self.press("计时图形按钮")
        self.step("started by Space on 开始: 暂停 has the focus", (MAIN, "超级按钮4"))
        self.ring("focus-countdown-page")
        caption = lambda: self.main_window()["text"]
        self.s.wait_until(lambda: caption().strip().isdigit() or None, 5, what="seconds in the caption")
        self.s.key("space")
        self.s.wait_text(MAIN, "超级按钮4", "继续", 5)
        self.step("paused by Space", (MAIN, "超级按钮4"))
        held = caption()
        time.sleep(2.5)  # a paused countdown shows the same seconds for as long as it stands
        self.assertEqual(caption(), held, "the countdown went on while paused")
        self.s.key("space")
        self.s.wait_text(MAIN, "超级按钮4", "暂停", 5)
        self.step("continued by Space", (MAIN, "超级按钮4"))
        self.s.wait_until(lambda: caption() != held or None, 5, what="counting again")
        self.requested(EWX_REBOOT | EWX_FORCE)

    def test_third_page_with_a_reminder(self):
        self.choose_mode_by_keys(2)  # 其他任务
        self.step("其他任务 chosen by Enter")
        self.tab_to("弹出窗口选择框")
        self.s.key("space")
        self.s.wait_until(lambda: self.s.control(MAIN, "弹出窗口选择框")["checked"] == 1 or None, 5, what="弹出窗口 checked")
        self.step("弹出窗口 checked by Space", (MAIN, "弹出窗口选择框"))
        self.ring("focus-third-page")
        self.fill("窗口内容编辑框", "wake up")
        target = safe_target(20)
        for field, value in zip(("时编辑框1", "分编辑框1", "秒编辑框1"), (target.hour, target.minute, target.second)):
            self.fill(field, str(value))
        self.press("定时图形按钮")
        self.s.wait_until(lambda: not self.s.control(MAIN, "时编辑框1")["enabled"] or None, 5, what="armed")
        self.step("armed by Space on 开始", (MAIN, "定时图形按钮"))
        self.assertLess(dt.datetime.now(), target, "armed too late")
        self.close_box("Oravix.ReminderBox", "Return")
        self.close_box("Oravix.InfoBox", "Escape")
        self.step("the boxes closed: the main window again", (MAIN, "定时图形按钮"))
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])

    def test_boxes_after_a_reminder_with_the_window_hidden(self):
        """The boxes of a reminder that comes while only the icon shows take the keys (the
        second used to leave them with Wine's tray window)."""
        self.choose_mode_by_keys(2)
        self.tab_to("弹出窗口选择框")
        self.s.key("space")
        self.fill("窗口内容编辑框", "wake up")
        target = safe_target(15)
        for field, value in zip(("时编辑框1", "分编辑框1", "秒编辑框1"), (target.hour, target.minute, target.second)):
            self.fill(field, str(value))
        self.press("定时图形按钮")
        self.s.wait_until(lambda: not self.s.control(MAIN, "时编辑框1")["enabled"] or None, 5, what="armed")
        self.press("图形按钮4")  # 隐藏
        self.s.wait_gone(MAIN, 5)
        self.close_box("Oravix.ReminderBox", "Return")
        box = "Oravix.InfoBox"
        self.s.wait_window(box, timeout=10, app=self.app)
        self.step("InfoBox shown", (box, "图形按钮1"))
        # As the reminder box went, Wine's tray window (another process) was activated in its
        # place and took the X input focus, which InfoBox then has to ask for again.
        self.s.wait_until(lambda: self.x_focus() == "信息提示框" or None, 5, interval=0.05,
                          what="the X input focus on InfoBox")
        self.s.key("Tab")
        self.step("Tab", (box, "图形按钮2"))
        self.s.key("shift+Tab")
        self.step("Shift+Tab", (box, "图形按钮1"))
        self.s.key("alt+e")  # 确定(&E)
        self.s.wait_gone(box, 5)
        self.assertTrue(self.app.running())

    def test_cancel(self):
        target = safe_target(600)
        for field, value in zip(TIME_FIELDS, (target.hour, target.minute, target.second)):
            self.fill(field, str(value))
        self.press("定时图形按钮")
        self.s.wait_until(lambda: not self.s.control(MAIN, "时编辑框")["enabled"] or None, 5, what="armed")
        self.step("armed by Space on 开始", (MAIN, "定时图形按钮"))
        self.press("定时更改按钮")
        self.s.wait_until(lambda: self.s.control(MAIN, "时编辑框")["enabled"] or None, 5, what="the fields free again")
        self.step("cancelled by Space on 更改", (MAIN, "定时更改按钮"))
        self.s.key("shift+Tab")
        self.step("Shift+Tab back to 开始", (MAIN, "定时图形按钮"))
        self.assertEqual(self.app.relay_calls("ExitWindowsEx"), [])


class WatchWalk(Walk):
    """The fourth page's walk: the job to watch runs before Oravix starts, whose window
    then has the keys (without a window manager nothing would hand them back)."""

    def before_start(self) -> None:
        from test_watch import TARGET, watch_target
        self.job = self.s.launch(watch_target(), name="watch-target")
        self.s.wait_window(TARGET, app=self.job)

    def test_fourth_page_with_its_drop_down(self):
        from test_watch import TARGET_FILE, walk_list_to
        self.choose_mode_by_keys(3)  # 完成后
        self.step("完成后 chosen by Enter")
        # Tab lands on the drop-down's line, which a reader hears as the drop-down.
        for _ in range(40):
            info = self.s.probe("focus", "acc")[1]
            heard = (info["focus"] or {}).get("acc") or {}
            if heard.get("name") == "等待的程序":
                break
            self.s.key("Tab")
            time.sleep(0.05)
        self.assertEqual((heard.get("name"), heard.get("role")), ("等待的程序", 0x2E), info)
        self.steps.append(f"Tab to the drop-down's line: heard {heard.get('name')!r}, role {heard.get('role'):#x}")
        self.ring("focus-fourth-page")
        want = rf"^{re.escape(TARGET_FILE)} \(\d+\) Job to watch$"
        self.s.key("alt+Down")  # the list opens, filled now
        self.assertRegex(walk_list_to(self.s, want), want)
        self.s.key("Return")  # the list closes, the entry kept
        self.choose("关机2", 1)  # 重启
        self.press("完成图形按钮")
        self.s.wait_until(lambda: not self.s.control(MAIN, "程序列表框")["enabled"] or None, 5, what="watching")
        self.step("armed by Space on 开始, which gives the focus to 更改 as it goes", (MAIN, "完成更改按钮"))
        self.job.kill()  # the job ends
        self.s.wait_window("Oravix.PowerWarningBox", timeout=10, app=self.app)
        self.step("warning box shown", (MAIN, "完成更改按钮"))
        self.requested(EWX_REBOOT | EWX_FORCE)


class TrayMenuByKeys(TrayTestCase):
    """The icon's menu, opened by its right click, takes the keys: Escape closes it with
    nothing chosen, Down walks its items and Enter chooses one (its owner, a hidden window,
    had no focus under Wine and the keys went nowhere)."""

    judges_time = False

    def open_menu(self) -> dict:
        # A hand presses a key once it sees the menu; the X input focus comes to the program
        # a moment after the click on Wine's tray window that opened it. On a loaded machine
        # Wine's tray has now and then taken the X focus back later still, from that same
        # click, while Wine's own state kept the menu's owner in front: nothing the program
        # asks of Wine then moves the X focus. Such an opening is closed and made again.
        for attempt in range(3):
            menu = super().open_menu()
            try:
                self.s.wait_until(lambda: self.x_focus() != "Wine System Tray" or None, 5, interval=0.05,
                                  what="the X input focus away from Wine's tray window")
                return menu
            except TimeoutError:
                if attempt == 2:
                    raise
                print("Wine's tray kept the X input focus: the menu is opened again")
                self.s.click(harness.SCREEN[0] - 5, harness.SCREEN[1] - 5)
                self.s.wait_until(self.no_menu, 5, what="menu closed by a click elsewhere")
        raise AssertionError("unreachable")

    def x_focus(self) -> str:
        r = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], env=self.s.x_env(), capture_output=True,
                           text=True, timeout=30, stdin=subprocess.DEVNULL)
        return r.stdout.strip()

    def test_escape_closes_and_down_and_enter_choose(self):
        self.start()
        self.open_menu()
        self.s.key("Escape")
        self.s.wait_until(self.no_menu, 5, what="menu closed by Escape")
        self.assertEqual([w["class"] for w in self.s.windows() if w["class"].startswith("Oravix.")
                          and w["class"] != MAIN], [])
        # The second item: 关于作者.
        self.open_menu()
        self.s.key("Down", "Down", "Return")
        self.s.wait_window("Oravix.AboutAuthorWindow", timeout=10, app=self.app)
        self.assertTrue(self.no_menu())
        self.s.key("Escape")
        self.s.wait_gone("Oravix.AboutAuthorWindow", 10)
        self.assertTrue(self.app.running())
