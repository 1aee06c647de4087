"""Heard as well as seen: what a screen reader reads of the program through oleacc
under Wine (probe.exe acc, menu and alert). Every window has its title, every button
and field in view its name (never its access letter), a drop-down panel's entries are
there only while it is open, the icon's menu items carry their captions, and the
warning box announces itself as an alert without taking the focus. (Wine's own objects
would call every control but an edit box a generic client; the roles are the program's
and are checked natively on the kind table, tests/native/accessible_test.cpp.)"""

from __future__ import annotations

import json
import re
import unittest

import harness
from program import MAIN, MODE_DIALOG, ProgramTestCase, background_point
from test_tray import CAPTIONS, TrayTestCase
from test_warning_box import BOX, COUNT, WarningBox

# oleacc's roles and states.
ROLE_ALERT, ROLE_DIALOG, ROLE_STATICTEXT, ROLE_TEXT = 0x08, 0x12, 0x29, 0x2A
ROLE_PUSHBUTTON, ROLE_CHECKBUTTON, ROLE_RADIOBUTTON, ROLE_BUTTONMENU = 0x2B, 0x2C, 0x2D, 0x39
ROLE_MENUPOPUP, ROLE_MENUITEM, ROLE_COMBOBOX = 0x0B, 0x0C, 0x2E
ACTED_ON = {ROLE_TEXT, ROLE_PUSHBUTTON, ROLE_CHECKBUTTON, ROLE_RADIOBUTTON, ROLE_BUTTONMENU, ROLE_MENUITEM}
EXPANDED, COLLAPSED, HASPOPUP, FOCUSED = 0x200, 0x400, 0x40000000, 0x4

PANELS = {  # menu-bar entry: its name, shortcut and its panel's entries (in the order drawn)
    "超级按钮1": ("系统设置", "Alt+S", ["超级按钮5", "超级按钮6", "超级按钮7"]),
    # Two columns, read down the first (the four and 隐藏窗口), then the second.
    "超级按钮2": ("执行命令", "Alt+U", ["超级按钮8", "超级按钮9", "超级按钮10", "超级按钮12", "超级按钮11",
                                       "超级按钮16", "超级按钮17", "超级按钮18"]),
    "超级按钮3": ("帮助", "Alt+H", ["超级按钮15", "超级按钮14", "超级按钮13"]),
}
ALL_ENTRIES = {e for _, _, entries in PANELS.values() for e in entries}
ACCESS_MARK = re.compile(r"&([A-Za-z0-9])")


def nodes(tree: dict):
    yield tree
    for child in tree["children"]:
        yield from nodes(child)


class Reading:
    """What a reader reads of a window, for a ProgramTestCase."""

    def acc(self, cls: str, dump: str | None = None) -> dict:
        rc, tree = self.s.probe("acc", cls)
        self.assertEqual(rc, 0, tree)
        if dump:
            (self.artifacts / dump).write_text(json.dumps(tree, ensure_ascii=False, indent=1), encoding="utf-8")
        return tree

    def by_control(self, tree: dict) -> dict[str, dict]:
        return {n["control"]: n for n in nodes(tree) if n.get("control")}

    def assert_all_named(self, cls: str, tree: dict) -> None:
        """Each button, choice and field read has a name, and none begins with its access letter."""
        texts = {name: c["text"] for name, c in self.s.controls(cls).items()}
        acted = [n for n in nodes(tree) if n["role"] in ACTED_ON]
        self.assertTrue(acted, tree)
        for n in acted:
            with self.subTest(window=cls, control=n.get("control")):
                self.assertTrue(n["name"].strip(), n)
                mark = ACCESS_MARK.search(texts.get(n.get("control"), ""))
                if mark:
                    self.assertFalse(n["name"].upper().startswith(mark.group(1).upper()), n)
                    # A warning box's button says the session's key that presses it, on the same letter.
                    self.assertIn(n["shortcut"], (f"Alt+{mark.group(1).upper()}", f"Ctrl+Alt+{mark.group(1).upper()}"), n)


class AccessibilityCase(Reading, ProgramTestCase):
    pass


class MainWindowHeard(AccessibilityCase):
    def test_title_names_fields_of_each_page_and_no_decorations(self):
        # The page each mode shows, and what its fields are named.
        pages = [
            ("定时单选框", {"时编辑框": "定时关机 时", "分编辑框": "定时关机 分", "秒编辑框": "定时关机 秒"}),
            ("倒时单选框", {"编辑框1": "倒计时 时", "编辑框2": "倒计时 分", "编辑框3": "倒计时 秒"}),
            ("其他单选框", {"时编辑框1": "定时任务 时", "分编辑框1": "定时任务 分", "秒编辑框1": "定时任务 秒",
                           "运行程序编辑框": "运行程序路径", "播放音乐编辑框": "播放音乐路径",
                           "窗口内容编辑框": "提醒内容", "图形按钮2": "浏览 运行程序", "图形按钮7": "浏览 音乐文件"}),
        ]
        self.start()
        for mode, fields in pages:
            with self.subTest(mode=mode):
                if mode != "定时单选框":
                    self.choose_mode(mode)
                tree = self.acc(MAIN, f"acc-{mode}.json")
                self.assertEqual(tree["name"], "Oravix")
                self.assertEqual(self.main_window()["text"], "Oravix", "the title is the window's text at rest")
                read = self.by_control(tree)
                for name, heard in fields.items():
                    role = ROLE_PUSHBUTTON if name.startswith("图形按钮") else ROLE_TEXT
                    self.assertEqual((read[name]["name"], read[name]["role"]), (heard, role), name)
                self.assertEqual(read["图形按钮1"]["name"], "关闭")
                self.assert_all_named(MAIN, tree)
                # Frames, the title strip, its icon, separators, the background, the start-up picture and
                # the covering button are drawn only.
                for drawn in ("按钮1", "标签1", "标签2", "标签3", "标签4", "图片框1", "图片框2", "外形框6", "选择夹1"):
                    self.assertNotIn(drawn, read)
                self.assertFalse(ALL_ENTRIES & set(read), "closed panels' entries are read")

    def test_the_fourth_pages_files_kind_is_named(self):
        """文件不变 and, once it is chosen, its path and 浏览 in the list's place, named by what they hold."""
        self.start()
        self.choose_mode("完成单选框")
        self.s.click_control(MAIN, "文件不变单选框")
        self.s.wait_until(lambda: self.s.control(MAIN, "文件路径编辑框")["visible"], 5, what="the path field shown")
        read = self.by_control(self.acc(MAIN, "acc-files.json"))
        for name, heard, role in (("文件不变单选框", "文件不变", ROLE_RADIOBUTTON), ("文件路径编辑框", "等待的文件夹或文件", ROLE_TEXT),
                                  ("文件浏览按钮", "浏览 文件夹或文件", ROLE_PUSHBUTTON)):
            self.assertEqual((read[name]["name"], read[name]["role"]), (heard, role), name)
        self.assertNotIn("程序列表框", read, "the list is out of sight while the path is in its place")

    def test_panel_entries_are_read_only_while_their_panel_is_open(self):
        self.start()
        for button, (name, shortcut, entries) in PANELS.items():
            with self.subTest(panel=name):
                self.s.click_control(MAIN, button)
                self.s.wait_until(lambda: self.s.control(MAIN, PANEL_OF[button])["local"][1] == 44
                                  or None, 5, what="panel open")
                read = self.by_control(self.acc(MAIN, f"acc-open-{button}.json"))
                bar = read[button]
                self.assertEqual((bar["name"], bar["shortcut"], bar["role"]), (name, shortcut, ROLE_BUTTONMENU))
                self.assertEqual(int(bar["state"], 16) & (HASPOPUP | EXPANDED | COLLAPSED), HASPOPUP | EXPANDED)
                heard = [e for e in read if e in ALL_ENTRIES]
                self.assertEqual(sorted(heard), sorted(entries), "the open panel's entries, and only those")
                # Read as the menu-bar entry's menu, and its items: not buttons among the page's.
                menu = read[PANEL_OF[button]]
                self.assertEqual((menu["name"], menu["role"]), (name, ROLE_MENUPOPUP))
                self.assertEqual([k.get("control") for k in menu["children"]], entries)
                for e in entries:
                    self.assertNotRegex(read[e]["name"], r"^[A-Z]\.", e)
                    self.assertEqual(read[e]["role"], ROLE_MENUITEM, e)
                for other in PANELS:
                    if other != button:
                        self.assertEqual(int(read[other]["state"], 16) & (EXPANDED | COLLAPSED), COLLAPSED)
                self.assert_all_named(MAIN, self.acc(MAIN))
        # A move over the page closes the panel: its entries go with it.
        self.s.move(*background_point(self.s))
        self.s.wait_until(lambda: not self.s.control(MAIN, "外形框3")["visible"] or None, 5, what="panel closed")
        read = self.by_control(self.acc(MAIN))
        self.assertFalse(ALL_ENTRIES & set(read))
        self.assertEqual(int(read["超级按钮3"]["state"], 16) & (EXPANDED | COLLAPSED), COLLAPSED)


PANEL_OF = {"超级按钮1": "外形框2", "超级按钮2": "外形框1", "超级按钮3": "外形框3"}


class DialogHeard(AccessibilityCase):
    def test_mode_dialog_has_its_title_and_every_control_a_name(self):
        self.start()
        self.open_mode_dialog()
        tree = self.acc(MODE_DIALOG, "acc-mode.json")
        self.assertEqual((tree["name"], tree["role"]), ("基本设置", ROLE_DIALOG))
        self.assertEqual(self.s.tree(MODE_DIALOG)["text"], "基本设置")
        read = self.by_control(tree)
        self.assertEqual((read["图形按钮2"]["name"], read["图形按钮2"]["role"]), ("关闭", ROLE_PUSHBUTTON))
        self.assertEqual((read["图形按钮1"]["name"], read["图形按钮1"]["shortcut"]), ("确定", "Alt+E"))
        self.assertNotIn("标签8", read, "the title strip repeats the title")
        self.assert_all_named(MODE_DIALOG, tree)


# Wine's record of each item it is given, with +menu: its id, type and text ("\\5373" for 即).
MENU_ITEM = re.compile(r'set_menu_item_info to: \{ ID=0x([0-9a-f]+), fType=(\w+), Text=L"((?:[^"\\]|\\.)*)"')


def unescape(wine: str) -> str:
    return re.sub(r"\\([0-9a-f]{4})|\\(.)", lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), wine)


class TrayMenuHeard(TrayTestCase):
    def test_menu_items_carry_their_captions(self):
        """Owner-drawn, each item still carries its caption for a reader. Wine lets no other process
        read a menu's items (probe menu finds none there), so its own trace of the menu says what
        the program gave it."""
        self.start(debug="+menu")
        self.open_menu()
        rc, menu = self.s.probe("menu")
        (self.artifacts / "menu.json").write_text(json.dumps(menu, ensure_ascii=False, indent=1), encoding="utf-8")
        self.assertEqual(rc, 0, menu)
        # The words first, their letter after them: "(&H).即时帮助" is given as "即时帮助(&H)".
        want = [re.sub(r"^\(&(\w)\)\.(.*)$", r"\2(&\1)", c) for c in CAPTIONS if c != "-"]
        read = [i["text"] for i in menu["items"] if i["text"]]
        if not read:
            given: dict[int, tuple[str, str]] = {}
            for m in MENU_ITEM.finditer(self.app.stderr()):
                given[int(m.group(1), 16)] = (m.group(2), unescape(m.group(3)))
            read = [text for _, (kind, text) in sorted(given.items())]
            self.assertEqual({kind for kind, _ in given.values()}, {"own"}, "drawn by the program")
        self.assertEqual(read, want)


class WarningBoxHeard(Reading, WarningBox):
    def test_box_raises_an_alert_without_the_focus_and_its_count_is_read(self):
        armed = self.arm_countdown()
        watch, out = self.s.watch_alert(BOX, 60)
        self.wait_box(armed)
        watch.wait(70)
        text = out.read_text(encoding="utf-8")
        (self.artifacts / "alert.json").write_text(text, encoding="utf-8")
        seen = json.loads(text.split("\n", 1)[1])["alert"]  # after its ready line
        self.assertIsNotNone(seen, "no alert event")
        self.assertEqual(seen["class"], BOX)
        self.assertNotEqual(seen["foreground_class"], BOX, "the box took the focus")
        self.assertEqual((seen["accessible"]["name"], seen["accessible"]["role"]), ("关机警告框", ROLE_ALERT))
        self.assertEqual(self.s.tree(BOX)["text"], "关机警告框")
        # The count moves each second: read it where a reader does between two looks at the
        # box, and judge a read the count stood still through (a busy machine may straddle a tick).
        for _ in range(5):
            before = self.s.control(BOX, "编辑框1")["text"]
            tree = self.acc(BOX, "acc-box.json")
            after = self.s.control(BOX, "编辑框1")["text"]
            counts = [n for n in nodes(tree) if n["role"] == ROLE_STATICTEXT and COUNT.match(n["name"])]
            self.assertEqual(len(counts), 1, tree)
            if before == after:
                break
        self.assertEqual(before, after, "the count never stood still through a read")
        self.assertEqual(counts[0]["name"], after, "the reader hears another count than the box shows")
        self.assert_all_named(BOX, tree)


def load_tests(loader, tests, pattern):
    """This file's cases only: the warning box's and the icon's own tests run from their files."""
    suite = unittest.TestSuite()
    for cls in (MainWindowHeard, DialogHeard, TrayMenuHeard, WarningBoxHeard):
        suite.addTests(cls(name) for name in loader.getTestCaseNames(cls) if name in vars(cls))
    return suite


if __name__ == "__main__":
    unittest.main()
