"""The secondary windows of the real program, opened with real clicks from the
help panel's entries and the 帮助 button: where they open (also with MainWindow
dragged into the bottom-right corner of the screen), the skin's pixels for each
size, the help text scrolled to its last line, closing by button, Enter, Escape
and Alt+F4 with one close sound each (winmm.PlaySoundW in the relay trace), and
the title text clear of its icon whatever face stands in for 宋体."""

import json
import time

import harness
from harness import Image, reads
from program import HELP_BUTTON, HELP_MENU, MAIN, MODE_DIALOG, ProgramTestCase, near
from test_look import differences, picture
from wine_prefix import FONT_REPLACEMENTS, reg_str

HELP, ABOUT, NOTES = "Oravix.HelpWindow", "Oravix.AboutAuthorWindow", "Oravix.SoftwareNotesWindow"
ALREADY_RUNNING = "Oravix.AlreadyRunningBox"

TITLE = "标签2"  # MainWindow's title label
# The help panel's entries.
ENTRIES = ("超级按钮15", "超级按钮14", "超级按钮13")

# The frame per window size, window coordinates.
FRAMES = {
    (300, 200): {"frame": (1, 1, 298, 198), "strip": (2, 2, 296, 20), "icon": (2, 2), "close": (277, 2), "ok": (230, 172)},
    (200, 121): {"frame": (2, 2, 196, 117), "strip": (2, 2, 195, 20), "icon": (5, 2), "close": (175, 2), "ok": (132, 95)},
    # The mode dialog: four choices.
    (187, 143): {"frame": (2, 2, 184, 139), "strip": (3, 3, 182, 20), "icon": (3, 3), "close": (163, 3), "ok": (104, 107)},
}
# The content controls, window coordinates.
CONTENT = {
    HELP: {"编辑框1": (13, 45, 272, 112)},
    ABOUT: {"图片框1": (17, 38, 56, 49), "透明标签1": (72, 40, 208, 64), "透明标签2": (24, 101, 252, 60)},
    NOTES: {"图片框1": (16, 47, 56, 49), "编辑框1": (72, 48, 211, 108)},
}
GRADIENT = ((0x38, 0x50, 0x3D), (0x16, 0x72, 0x16), (0x0D, 0x82, 0x06))
OUTLINE = (0x80, 0x80, 0x80)
DATE_LINE = "　　　　　　　　编写日期：2004年01月06日"


def gradient_at(strip, x):
    """The title strip's colour at window column x: left end to middle to right end, linearly."""
    left, _, width, _ = strip
    half = width // 2
    t = x - left
    a, b, f = (GRADIENT[0], GRADIENT[1], t / half) if t < half else (GRADIENT[1], GRADIENT[2], (t - half) / (width - half))
    return tuple(round(p + (q - p) * f) for p, q in zip(a, b))


def white(p) -> bool:
    return min(p) >= 200


def songti_as(face: str | None = None) -> str:
    """The prefix's font replacements as .reg text, 宋体 replaced by face if given."""
    faces = dict(FONT_REPLACEMENTS)
    if face:
        faces.update({"宋体": face, "SimSun": face})
    return "\n".join([r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"] +
                     [f"{reg_str(k)}={reg_str(v)}" for k, v in faces.items()]) + "\n"


class Dialogs(ProgramTestCase):
    judges_time = False

    def setUp(self):
        super().setUp()
        self.addCleanup(self.s.xdotool, "mouseup", "1")  # never leave the button held for the next test

    # ---- helpers

    def open_entry(self, entry: str) -> None:
        """Opens the help panel, then clicks one of its entries."""
        self.open_panel(HELP_MENU)
        self.click_main(entry)

    def look(self, win: dict, name: str | None = None) -> Image:
        """A screenshot of the window; its pixel() takes window coordinates."""
        x, y, w, h = win["rect"]
        shot = self.s.screenshot(f"{name}.png" if name else None, region=(x, y, w, h))
        return Image(shot.width, shot.height, shot.data, origin=(0, 0))

    def sounds(self, app=None) -> list[int]:
        """The cues played so far, as the addresses of their built-in file images."""
        return [c.args[0] for c in (app or self.app).relay_calls("PlaySoundW")]

    def wait_sounds(self, count: int, app=None) -> list[int]:
        played = self.s.wait_until(lambda: len(s := self.sounds(app)) >= count and s, 5, interval=0.05,
                                   what=f"{count} sounds played")
        time.sleep(0.3)  # and no more come late
        played = self.sounds(app)
        self.assertEqual(len(played), count, played)
        return played

    def assert_shows(self, win: dict, rect, pic: str, what: str) -> Image:
        """Waits until the window shows the picture at rect's place (repaints follow input)."""
        left, top = rect
        last = None

        def shows():
            nonlocal last
            last = self.look(win)
            return not differences(last, picture(pic), left, top)

        try:
            self.s.wait_until(shows, 5, interval=0.05, what=what)
        except TimeoutError:
            diff = differences(last, picture(pic), left, top)
            self.fail(f"{what}: {len(diff)} pixels differ from {pic}; first (x, y, got, want): {diff[:5]}")
        return last

    def drag_main_window(self, left: int, top: int) -> None:
        """Drags MainWindow by its title so that its top-left corner lands at (left, top)."""
        x0, y0 = self.s.center(self.s.control(MAIN, TITLE))
        x1, y1 = x0 - self.origin[0] + left, y0 - self.origin[1] + top
        self.s.mouse_down(x0, y0)
        self.s.move((x0 + x1) // 2, (y0 + y1) // 2)
        self.s.move(x1, y1)
        self.s.mouse_up(x1, y1)
        self.s.wait_until(lambda: self.main_window()["rect"][:2] == [left, top], 5, interval=0.05,
                          what=f"MainWindow dragged to {left}, {top}")
        self.origin = (left, top)

    # ---- tests

    @reads("PlaySoundW")
    def test_each_window_opens_from_its_entry_or_button_with_one_sound_each_way(self):
        self.start()
        main = self.main_window()["rect"]
        beside = [main[0] + 58, main[1] + 40]
        cases = [  # what opens it, the window, where it opens, which button closes it
            ("超级按钮15", HELP, beside, "图形按钮1"),
            ("帮助 button", HELP, beside, "图形按钮2"),
            ("超级按钮14", ABOUT, [50, 50], "图形按钮1"),  # the place the platform gives it
            ("超级按钮13", NOTES, beside, "图形按钮2"),
        ]
        cues = {"open": set(), "close": set()}
        for opener, cls, place, button in cases:
            with self.subTest(opener=opener, window=cls):
                before = len(self.sounds())
                if opener in ENTRIES:
                    self.open_entry(opener)
                else:
                    self.click_main(HELP_BUTTON)
                win = self.s.wait_window(cls, timeout=10, app=self.app)
                self.assertEqual(win["rect"], place + [300, 200])
                self.look(win, f"{cls}-from-{opener}")
                ctrls = self.s.controls(cls)
                for name, rect in CONTENT[cls].items():
                    x, y, w, h = ctrls[name]["rect"]
                    self.assertEqual((x - place[0], y - place[1], w, h), rect, name)
                self.assertFalse(self.s.control(MAIN, "外形框3")["visible"], "help panel left open")
                self.s.wait_until(lambda: not self.main_window()["enabled"], 5,
                                  what="MainWindow takes no input while the dialog is open")
                if cls == HELP:
                    self.assertTrue(ctrls["编辑框1"]["text"].endswith(DATE_LINE), ctrls["编辑框1"]["text"])
                elif cls == NOTES:
                    self.assertIn("XP和2003", ctrls["编辑框1"]["text"])
                else:
                    self.assertTrue(ctrls["透明标签2"]["text"].endswith("2004-01-06"))
                cues["open"].add(self.wait_sounds(before + 1)[-1])

                self.s.click_control(cls, button)
                self.s.wait_gone(cls, 5)
                cues["close"].add(self.wait_sounds(before + 2)[-1])
                self.s.wait_until(lambda: self.main_window()["enabled"], 5, what="MainWindow takes input again")
                self.assertEqual(self.main_window()["rect"], main)
        # One open cue and one close cue, not the same.
        self.assertEqual(len(cues["open"]), 1, cues)
        self.assertEqual(len(cues["close"]), 1, cues)
        self.assertNotEqual(cues["open"], cues["close"])

    def check_frame(self, win: dict, ok_set: str, tag: str) -> None:
        """Title gradient, icon box, outline, and the close and OK buttons in each look."""
        f = FRAMES[tuple(win["rect"][2:])]
        shot = self.look(win, f"{tag}-normal")
        sx, sy, sw, sh = f["strip"]
        ix, iy = f["icon"]
        cx, cy = f["close"]
        # The rows above and below the caption; from the icon's right edge to the close button's left.
        for x in (ix + 20, sx + sw // 4, sx + sw // 2, sx + 3 * sw // 4, cx - 1):
            for y in (sy, sy + sh - 1):
                want = gradient_at(f["strip"], x)
                with self.subTest(frame=tag, x=x, y=y):
                    self.assertTrue(near(shot.pixel(x, y), want, 3), (shot.pixel(x, y), want))
        # The icon box blends into the left end; the close button's margin into the right end.
        for x, y in [(ix, iy), (ix + 19, iy), (ix, iy + 19), (ix + 19, iy + 19)]:
            self.assertEqual(shot.pixel(x, y), GRADIENT[0], f"icon box corner ({x},{y})")
        self.assertTrue(near(shot.pixel(cx + 19, cy + 10), GRADIENT[2], 3), shot.pixel(cx + 19, cy + 10))
        fx, fy, fw, fh = f["frame"]
        for x, y in [(fx, fy + fh // 2), (fx + fw - 1, fy + fh // 2), (fx + fw // 2, fy + fh - 1)]:
            self.assertEqual(shot.pixel(x, y), OUTLINE, f"frame outline at ({x},{y})")
        self.assertGreater(shot.count(white, (ix + 20, sy, cx - ix - 20, sh)), 60, "no white title text")

        for pos, pics, button in [((cx, cy), "btn_close", "图形按钮2"), (f["ok"], ok_set, "图形按钮1")]:
            middle = self.s.center(self.s.control(win["class"], button))
            with self.subTest(frame=tag, button=pics, look="normal"):
                self.assert_shows(win, pos, f"{pics}_normal.gif", f"{pics} normal")
            with self.subTest(frame=tag, button=pics, look="hover"):
                self.s.move(*middle)
                self.assert_shows(win, pos, f"{pics}_hover.gif", f"{pics} hover")
            with self.subTest(frame=tag, button=pics, look="pressed"):
                # Pressed, then released away from the button: no click.
                self.s.mouse_down(*middle)
                self.assert_shows(win, pos, f"{pics}_pressed.gif", f"{pics} pressed")
                self.look(win, f"{tag}-{pics}-pressed")
                away = (win["rect"][0] + win["rect"][2] // 2, win["rect"][1] + win["rect"][3] // 2)
                self.s.mouse_up(*away)
                self.assert_shows(win, pos, f"{pics}_normal.gif", f"{pics} normal after the release")

    def test_frame_pixels_of_each_size(self):
        self.start()
        self.click_main(HELP_BUTTON)
        win = self.s.wait_window(HELP, timeout=10, app=self.app)
        self.check_frame(win, "btn_dlgclose", "help")
        self.assertEqual(self.s.wait_window(HELP, timeout=1)["hwnd"], win["hwnd"], "a release away closed it")
        self.s.key("Escape")
        self.s.wait_gone(HELP, 5)

        # The 187 x 143 size: the mode dialog, its OK button inside the content group.
        self.open_mode_dialog()
        mode = self.s.wait_window(MODE_DIALOG, timeout=10, app=self.app)
        self.check_frame(mode, "btn_ok", "mode")
        self.assertEqual(self.s.wait_window(MODE_DIALOG, timeout=1)["hwnd"], mode["hwnd"], "a release away closed it")
        self.s.key("Escape")
        self.s.wait_gone(MODE_DIALOG, 5)

        # The 200 x 121 size: the box of a refused second copy.
        second = self.s.launch(harness.exe_under_test(), name="second")
        box = self.s.wait_window(ALREADY_RUNNING, timeout=30, app=second)
        self.assertEqual(box["rect"], [50, 50, 200, 121])
        self.check_frame(box, "btn_ok", "already-running")
        self.assertTrue(second.running(), "a release away ended the refused copy")
        self.s.click_control(ALREADY_RUNNING, "图形按钮1")
        self.assertEqual(second.wait_for_exit(10), 0)

    def test_help_text_scrolls_to_its_last_line(self):
        self.start()
        self.click_main(HELP_BUTTON)
        self.s.wait_window(HELP, timeout=10, app=self.app)
        box = self.s.control(HELP, "编辑框1")
        self.assertEqual(box["first_visible_line"], 0)
        x, y, w, h = box["client_screen"]
        right = box["rect"][0] + box["rect"][2]
        down_arrow = ((x + w + right) // 2, y + h - 8)

        # Click the scroll bar's down arrow until the text scrolls no further.
        seen = [box]
        for _ in range(40):
            self.s.click(*down_arrow)
            line = seen[-1]["first_visible_line"]
            try:
                self.s.wait_until(lambda: self.s.control(HELP, "编辑框1")["first_visible_line"] != line, 1,
                                  interval=0.05, what="the help text scrolled by a click on its down arrow")
            except TimeoutError:
                pass  # at its end: a second held without a line more
            seen.append(self.s.control(HELP, "编辑框1"))
            if seen[-1]["first_visible_line"] == seen[-2]["first_visible_line"]:
                break
        shown = seen[-1]
        self.assertGreater(shown["first_visible_line"], 0)
        # Its last character lies on the last whole line of the box.
        line_height = seen[0]["last_char"][1] - seen[1]["last_char"][1]
        self.assertGreater(line_height, 8)
        _, last_y = shown["last_char"]
        self.assertTrue(h - 2 * line_height < last_y <= h - line_height, (last_y, line_height, h))
        self.assertTrue(shown["text"].endswith(DATE_LINE))
        # Ink on the last line, at the bottom of the box, once it is repainted.
        line = (x, y + last_y, w, line_height)
        self.s.wait_until(lambda: self.s.screenshot(region=(x, y, w, h)).count(lambda p: sum(p) < 300, line) > 40,
                          5, interval=0.1, what="last line drawn")
        self.s.screenshot("scrolled.png", region=(x, y, w, h))

    def test_dialogs_stay_on_the_screen_with_main_window_in_its_corner(self):
        self.start()
        wx, wy, ww, wh = self.s.info()["work_area"]
        corner = (wx + ww - 300, wy + wh - 194)
        self.drag_main_window(*corner)
        # Beside MainWindow would reach past the right and bottom edges: moved back just inside.
        inside = [min(corner[0] + 58, wx + ww - 300), min(corner[1] + 40, wy + wh - 200), 300, 200]
        self.assertNotEqual(inside[:2], [corner[0] + 58, corner[1] + 40])
        for opener, cls, place in [("帮助 button", HELP, inside), ("超级按钮13", NOTES, inside),
                                   ("超级按钮14", ABOUT, [50, 50, 300, 200])]:
            with self.subTest(opener=opener):
                if opener in ENTRIES:
                    self.open_entry(opener)
                else:
                    self.click_main(HELP_BUTTON)
                win = self.s.wait_window(cls, timeout=10, app=self.app)
                self.assertEqual(win["rect"], place)
                self.s.screenshot(f"corner-{cls}.png")
                self.assertIn(tuple(place), self.s.x_geometry("oravix.exe"))
                self.s.click_control(cls, "图形按钮2")
                self.s.wait_gone(cls, 5)

    @reads("PlaySoundW")
    def test_enter_escape_and_alt_f4_close_with_one_close_sound(self):
        self.start()
        close_cue = None
        for opener, cls, keys in [("帮助 button", HELP, ["Return"]), ("超级按钮13", NOTES, ["Escape"]),
                                  ("超级按钮14", ABOUT, ["alt+F4"]),
                                  # The focus in the help text: Enter still presses 关闭(C).
                                  ("超级按钮15", HELP, ["click:编辑框1", "Return"])]:
            with self.subTest(opener=opener, keys=keys):
                before = len(self.sounds())
                if opener in ENTRIES:
                    self.open_entry(opener)
                else:
                    self.click_main(HELP_BUTTON)
                self.s.wait_window(cls, timeout=10, app=self.app)
                self.wait_sounds(before + 1)
                for key in keys:
                    if key.startswith("click:"):
                        self.s.click_control(cls, key[6:])
                        self.s.wait_until(lambda: self.s.control(cls, key[6:])["focused"], 5, what="focus in the text")
                    else:
                        self.s.key(key)
                self.s.wait_gone(cls, 5)
                played = self.wait_sounds(before + 2)
                close_cue = close_cue or played[-1]
                self.assertEqual(played[-1], close_cue)
                self.assertNotEqual(played[-2], close_cue)
                self.assertTrue(self.app.running())

    def test_title_text_clears_its_icon_whatever_face_stands_in_for_songti(self):
        # A proportional face has narrower blanks than 宋体: the caption's leading blanks no longer clear the icon.
        self.addCleanup(self.s.reg_import, songti_as())
        for face in [None, "WenQuanYi Micro Hei", "DejaVu Sans"]:
            with self.subTest(face=face or "the prefix's"):
                if face:
                    self.s.reg_import(songti_as(face))
                self.start()
                self.click_main(HELP_BUTTON)
                help_win = self.s.wait_window(HELP, timeout=10, app=self.app)
                main = self.main_window()
                tag = (face or "default").replace(" ", "_")
                for win, strip, icon_right in [(main, (1, 1, 275, 20), 21), (help_win, (2, 2, 275, 20), 22)]:
                    shot = self.look(win, f"title-{tag}-{win['class'][7:]}")
                    sx, sy, sw, sh = strip
                    ink = [x for x in range(sx, sx + sw) if any(white(shot.pixel(x, y)) for y in range(sy + 2, sy + sh - 2))
                           and x >= icon_right]
                    self.assertTrue(ink, "no title text")
                    self.assertGreaterEqual(ink[0], icon_right + 2, f"title text runs under the icon in {face}")
                    self.assertLessEqual(ink[0], icon_right + 12, f"title text far from the icon in {face}")
                self.s.key("Escape")
                self.s.wait_gone(HELP, 5)
                self.app.kill()


class Browse(ProgramTestCase):
    judges_time = False
    FILE_DIALOG = "#32770"

    def file_dialog(self) -> dict:
        def find():
            return [w for w in self.s.windows(all=True)
                    if w["class"] == self.FILE_DIALOG and w["visible"] and w["pid"] == self.pid]
        return self.s.wait_until(find, 15, what="file dialog")[0]

    def test_cancel_keeps_the_typed_path_and_the_dialog_opens_at_it(self):
        self.start(relay=False)
        self.choose_mode("其他单选框")
        typed = r"C:\windows\win.ini"  # a folder and file every prefix has
        self.s.click_control(MAIN, "播放音乐编辑框")
        self.s.type(typed)
        self.s.wait_until(lambda: self.s.control(MAIN, "播放音乐编辑框")["text"] == typed, 5, what="path typed")
        self.s.click_control(MAIN, "图形按钮7")
        box = self.file_dialog()
        tree = self.s.tree(self.FILE_DIALOG)
        (self.artifacts / "file_dialog_tree.json").write_text(json.dumps(tree, ensure_ascii=False, indent=1))
        self.s.screenshot("file_dialog.png", region=tuple(box["rect"]))
        texts = []

        def walk(node):
            texts.append((node["class"], node["text"]))
            for c in node["children"]:
                walk(c)
        walk(tree)
        self.assertIn(("ComboBox", "windows"), texts, "the dialog looks in the typed path's folder")
        self.assertIn(("Edit", "win.ini"), texts, "the name box holds the typed file's name")
        self.s.key("Escape")
        self.s.wait_until(lambda: not any(w["class"] == self.FILE_DIALOG and w["visible"] and w["pid"] == self.pid
                                          for w in self.s.windows(all=True)), 10, what="file dialog closed")
        self.assertEqual(self.s.control(MAIN, "播放音乐编辑框")["text"], typed)
