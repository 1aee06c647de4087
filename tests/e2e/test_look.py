"""How MainWindow looks and answers the pointer: control places and stacking,
title colours, picture buttons, drop-down panels, the start-up picture and
dragging the window. Real X input; read back from screenshots and probe.exe.
Screenshots of every step are kept in the test's artifact folder."""

import functools
import subprocess
import time
import unittest

import harness
from harness import CONVERT, E2ETestCase, Image, exe_under_test
from program import MAIN, ProgramTestCase, background_point, near

ASSETS = harness.REPO / "assets"
FACE = (0xEC, 0xEC, 0xEC)
OUTLINE = (0x80, 0x80, 0x80)

# Topmost first.
STACKING = ["计时更改按钮", "图片框2", "外形框2", "外形框1", "外形框3", "计时图形按钮", "定时图形按钮", "图形按钮6",
            "图形按钮5", "图形按钮4", "定时更改按钮", "选择夹1", "标签4", "标签3", "超级按钮3", "超级按钮2",
            "超级按钮1", "图形按钮1", "图片框1", "标签2", "标签1", "按钮1"]

# name, nearest named container, rect in that container's client area
PLACES = [
    ("按钮1", "MainWindow", (-13, 0, 313, 194)),
    ("标签1", "MainWindow", (2, 2, 296, 190)),
    ("标签4", "MainWindow", (1, 22, 296, 1)),
    ("标签3", "MainWindow", (1, 48, 296, 1)),
    ("标签2", "MainWindow", (1, 1, 297, 20)),
    ("图片框1", "MainWindow", (1, 1, 20, 20)),
    ("图形按钮1", "MainWindow", (276, 1, 20, 20)),
    ("超级按钮1", "MainWindow", (5, 25, 70, 20)),
    ("超级按钮2", "MainWindow", (79, 25, 70, 20)),
    ("超级按钮3", "MainWindow", (153, 25, 50, 20)),
    ("定时图形按钮", "MainWindow", (248, 62, 45, 20)),
    ("定时更改按钮", "MainWindow", (248, 88, 45, 20)),
    ("图形按钮4", "MainWindow", (248, 114, 45, 20)),
    ("图形按钮5", "MainWindow", (248, 139, 45, 20)),
    ("图形按钮6", "MainWindow", (248, 165, 45, 20)),
    ("选择夹1", "MainWindow", (3, 50, 245, 162)),
    ("外形框6", "选择夹1", (0, 0, 245, 142)),
    ("分组框2", "外形框6", (4, 6, 237, 60)),
    ("时间标签", "分组框2", (5, 14, 92, 15)),
    ("标签9", "分组框2", (98, 14, 15, 15)),
    ("时编辑框", "分组框2", (113, 14, 18, 15)),
    ("标签12", "分组框2", (135, 14, 15, 15)),
    ("分编辑框", "分组框2", (152, 14, 18, 15)),
    ("标签10", "分组框2", (174, 14, 15, 15)),
    ("秒编辑框", "分组框2", (192, 14, 18, 15)),
    ("标签11", "分组框2", (215, 14, 15, 15)),
    ("关机", "分组框2", (16, 37, 44, 16)),
    ("重启", "分组框2", (70, 37, 44, 16)),
    ("注销", "分组框2", (123, 37, 44, 16)),
    ("待机", "分组框2", (176, 37, 44, 16)),
    ("分组框1", "外形框6", (4, 71, 237, 66)),
    ("现在时间标签", "分组框1", (5, 14, 226, 20)),
    ("剩余时间标签", "分组框1", (5, 37, 226, 20)),
]

# The command column: name, top, picture set.
COMMANDS = [("定时图形按钮", 62, "btn_start"), ("定时更改按钮", 88, "btn_change"), ("图形按钮4", 114, "btn_hide"),
            ("图形按钮5", 139, "btn_help"), ("图形按钮6", 165, "btn_exit")]

# Menu-bar button, its rect, its panel and the panel's size.
MENUS = {
    "超级按钮1": ((5, 25, 70, 20), "外形框2", (100, 91)),
    "超级按钮2": ((79, 25, 70, 20), "外形框1", (212, 143)),  # two columns: the four, the three further actions
    "超级按钮3": ((153, 25, 50, 20), "外形框3", (100, 91)),
}


@functools.cache
def picture(name: str) -> Image:
    """A picture of the assets folder, decoded by ImageMagick."""
    raw = subprocess.run([CONVERT, str(ASSETS / name), "-depth", "8", "ppm:-"], check=True, capture_output=True,
                         timeout=60).stdout
    return Image.from_ppm(raw)


def hexrgb(rgb) -> str:
    return "#%02X%02X%02X" % tuple(rgb)


def differences(shot: Image, pic: Image, left: int, top: int, size=None) -> list:
    """Pixels where shot at (left, top) differs from pic (or its top-left size)."""
    w, h = size or (pic.width, pic.height)
    return [(left + x, top + y, hexrgb(shot.pixel(left + x, top + y)), hexrgb(pic.pixel(x, y)))
            for y in range(h) for x in range(w) if shot.pixel(left + x, top + y) != pic.pixel(x, y)]


def dark(rgb) -> bool:
    return sum(rgb) < 300


def center(rect) -> tuple[int, int]:
    x, y, w, h = rect
    return x + w // 2, y + h // 2


@unittest.skipUnless(exe_under_test(), "no oravix.exe (ORAVIX_E2E_EXE)")
class MainWindowLook(E2ETestCase):

    # ---- helpers

    def setUp(self):
        super().setUp()
        self.addCleanup(self.s.xdotool, "mouseup", "1")  # never leave the button held for the next test

    def start(self, splash: bool = False) -> dict:
        """Starts the program; unless splash, presses the start-up picture away."""
        self.app = self.s.launch(exe_under_test())
        win = self.s.wait_window(MAIN, app=self.app)
        self.seen = time.monotonic()
        self.origin = tuple(win["rect"][:2])
        # A point on the background label only (right of the menu bar), client coordinates.
        self.background = self.client(*background_point(self.s))
        if not splash:
            self.mouse_down(*self.background)
            self.wait_splash_gone()
            self.mouse_up(*self.background)
        return win

    def screen(self, x: int, y: int) -> tuple[int, int]:
        return self.origin[0] + x, self.origin[1] + y

    def client(self, x: int, y: int) -> tuple[int, int]:
        return x - self.origin[0], y - self.origin[1]

    def place(self, name: str) -> tuple[int, int, int, int]:
        """Where the running window has the named control, client coordinates."""
        x, y, w, h = self.s.control(MAIN, name)["rect"]
        return (*self.client(x, y), w, h)

    def move(self, x, y):
        self.s.move(*self.screen(x, y))

    def click(self, x, y):
        self.s.click(*self.screen(x, y))

    def mouse_down(self, x, y):
        self.s.mouse_down(*self.screen(x, y))

    def mouse_up(self, x, y):
        self.s.mouse_up(*self.screen(x, y))

    def look(self, name: str | None = None, rect=(0, 0, 300, 194)) -> Image:
        """A screenshot of rect (client coordinates); its pixel() takes client coordinates."""
        x, y, w, h = rect
        shot = self.s.screenshot(f"{name}.png" if name else None, region=(*self.screen(x, y), w, h))
        return Image(shot.width, shot.height, shot.data, origin=(x, y))

    def wait_look(self, rect, pic: Image, what: str) -> Image:
        """Waits until rect shows pic (repaints follow input asynchronously); returns the last look."""
        last = None

        def shows():
            nonlocal last
            last = self.look(rect=rect)
            return not differences(last, pic, rect[0], rect[1])

        try:
            self.s.wait_until(shows, timeout=5, interval=0.05, what=what)
        except TimeoutError:
            pass  # the caller's assertion shows the differences
        return last

    def controls(self) -> dict:
        return self.s.controls(MAIN)

    def wait_splash_gone(self) -> tuple[float | None, int]:
        """Waits until the start-up picture is hidden. Returns when the last probe that still saw
        it began (time.monotonic), and the position of its counter 进度条1 in the probe that first
        saw it hidden: the counter hides it on reaching 12 and keeps counting afterwards."""
        shown_at = None

        def gone():
            nonlocal shown_at
            t = time.monotonic()
            ctrls = self.s.controls(MAIN)  # one snapshot: the picture is read before its counter
            if ctrls["图片框2"]["visible"]:
                shown_at = t
                return None
            return ctrls["进度条1"]["position"] or -1

        count = self.s.wait_until(gone, timeout=10, interval=0.02, what="start-up picture hidden")
        return shown_at, max(count, 0)

    def open_panels(self) -> set:
        """Panels shown at their place under the menu bar."""
        ctrls = self.last_controls = self.controls()
        return {panel for _, panel, _ in MENUS.values()
                if ctrls[panel]["visible"] and ctrls[panel]["local"][1] == 44}

    def assert_picture(self, shot: Image, pic: str, left: int, top: int, size=None):
        diff = differences(shot, picture(pic), left, top, size)
        self.assertFalse(diff, f"{len(diff)} pixels differ from {pic} at ({left},{top}); first (x, y, got, want): "
                               f"{diff[:5]}")

    # ---- tests

    def test_controls_in_place_and_stacked(self):
        win = self.start(splash=True)
        self.assertEqual(win["rect"], [50, 50, 300, 194])
        tree = self.s.tree(MAIN)
        self.assertEqual(tree["client_screen"], tree["rect"], "the window has a frame or caption of its own")

        found = {}

        def walk(node, container):
            if node["name"]:
                found[node["name"]] = (node, container)
            for child in node["children"]:
                walk(child, node["name"] or container)

        walk(tree, None)
        for name, container, rect in PLACES:
            with self.subTest(control=name):
                node, parent = found[name]
                self.assertEqual((parent, tuple(node["local"]), node["visible"]), (container, rect, True))

        order = [c["name"] for c in tree["children"] if c["name"] in STACKING]
        self.assertEqual(order, STACKING)

    def test_title_gradient_and_icon_box(self):
        self.start(splash=True)
        shot = self.look("title", (0, 0, 300, 24))
        # Rows 1 and 20 hold no text. The middle colour sits at the middle column; the
        # quarter columns show that the colours change linearly in between.
        for x, want in [(1, 0x38503D), (75, 0x276129), (149, 0x167216), (223, 0x11790E), (297, 0x0D8206)]:
            want = (want >> 16, want >> 8 & 0xFF, want & 0xFF)
            for y in (1, 20):
                with self.subTest(x=x, y=y):
                    self.assertTrue(near(shot.pixel(x, y), want, 3), f"{hexrgb(shot.pixel(x, y))} != {hexrgb(want)}")
        for x, y in [(1, 1), (20, 1), (1, 20), (20, 20)]:
            self.assertEqual(shot.pixel(x, y), (0x38, 0x50, 0x3D), f"icon box corner ({x},{y})")
        # Text between the icon and the close button: white, smoothed at its edges.
        text = (22, 2, 253, 18)
        self.assertGreater(shot.count(lambda p: min(p) >= 220, text), 150, "no white title text")
        self.assertGreater(shot.count(lambda p: min(p) >= 250, text), 20, "title text not white")

    def test_close_button_normal_hover_pressed(self):
        self.start(splash=True)
        rect = self.place("图形按钮1")
        self.assert_picture(self.look("close-normal"), "btn_close_normal.gif", 276, 1)

        self.move(*center(rect))
        self.wait_look(rect, picture("btn_close_hover.gif"), "close button hover look")
        self.assert_picture(self.look("close-hover"), "btn_close_hover.gif", 276, 1)

        # Pressed it looks as normal again. Leaving with the button held and releasing
        # outside is no click.
        self.mouse_down(*center(rect))
        self.s.wait_until(lambda: differences(self.look(rect=rect), picture("btn_close_hover.gif"), 276, 1),
                          timeout=5, interval=0.05, what="close button leaves its hover look when pressed")
        shot = self.look("close-pressed")
        self.mouse_up(*self.background)
        self.assert_picture(shot, "btn_close_pressed.gif", 276, 1)
        self.assertTrue(self.s.control(MAIN, "图形按钮1")["visible"])
        self.assertTrue(self.app.running(), "release outside the close button ended the program")

    def test_command_buttons_normal_hover_pressed(self):
        self.start()
        self.move(*self.background)
        shot = self.look("commands-normal")
        for name, top, pics in COMMANDS:
            with self.subTest(button=name, look="normal"):
                self.assert_picture(shot, f"{pics}_normal.gif", 248, top)

        # Hover moves straight from button to button: only the one under the pointer lights up.
        for name, top, pics in COMMANDS:
            self.move(*center(self.place(name)))
            self.wait_look(self.place(name), picture(f"{pics}_hover.gif"), f"{name} hover look")
            shot = self.look(f"hover-{name}")
            for other, other_top, other_pics in COMMANDS:
                with self.subTest(pointer_over=name, button=other):
                    self.assert_picture(shot, f"{other_pics}_{'hover' if other == name else 'normal'}.gif", 248,
                                        other_top)

        # Pressed and held; leaving before the release is no click (隐藏 would hide the window).
        for name, top, pics in [c for c in COMMANDS if c[0] in ("图形按钮4", "图形按钮5")]:
            with self.subTest(button=name, look="pressed"):
                self.mouse_down(*center(self.place(name)))
                self.wait_look(self.place(name), picture(f"{pics}_pressed.gif"), f"{name} pressed look")
                shot = self.look(f"pressed-{name}")
                self.mouse_up(*self.background)
                self.assert_picture(shot, f"{pics}_pressed.gif", 248, top)
                self.wait_look(self.place(name), picture(f"{pics}_normal.gif"), f"{name} normal after release")
                self.assertEqual([w["class"] for w in self.s.windows()], [MAIN], "release outside made a click")

    def test_menu_panels_one_at_a_time(self):
        self.start()
        self.move(*self.background)
        shot = self.look("menu-bar")
        # The access letter (first character) is underlined: the lowest inked row of the
        # caption is a line under that letter only.
        for button, (rect, _, _) in MENUS.items():
            with self.subTest(underline=button):
                x0, y0, w, h = rect
                inked = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if dark(shot.pixel(x, y))]
                first = min(x for x, _ in inked)
                bottom = max(y for _, y in inked)
                line = sorted(x for x, y in inked if y == bottom)
                self.assertGreaterEqual(len(line), 4, f"no underline in row {bottom}: {line}")
                self.assertEqual(line, list(range(line[0], line[0] + len(line))), "underline not continuous")
                self.assertLessEqual(abs(line[0] - first), 2, "underline not under the first letter")
                self.assertLessEqual(line[-1] - first, 9, "underline runs past the first letter")

        def check_open(button, step):
            rect, panel, (pw, ph) = MENUS[button]
            ctrls = self.s.wait_until(lambda: self.open_panels() == {panel} and self.last_controls, timeout=5,
                                      interval=0.05, what=f"only {panel} open")
            self.assertEqual(tuple(ctrls[panel]["local"]), (rect[0], 44, pw, ph))
            shot = self.look(f"{step:02d}-{panel}")
            x0, y0 = rect[0], 44
            edge = [(x, y) for x in range(x0, x0 + pw) for y in (y0, y0 + ph - 1)] + \
                   [(x, y) for y in range(y0, y0 + ph) for x in (x0, x0 + pw - 1)]
            wrong = [(x, y, hexrgb(shot.pixel(x, y))) for x, y in edge if shot.pixel(x, y) != OUTLINE]
            self.assertFalse(wrong, f"{panel} outline not {hexrgb(OUTLINE)}: {wrong[:5]}")
            self.assertEqual(shot.pixel(x0 + 1, y0 + 1), FACE)

        # Moving onto a button closes the other panels; a click opens its own.
        steps = ["超级按钮2", "超级按钮1", "超级按钮3", "超级按钮2"]
        for step, button in enumerate(steps):
            with self.subTest(step=step, button=button):
                _, panel, _ = MENUS[button]
                self.move(*center(self.place(button)))
                self.s.wait_until(lambda: self.open_panels() <= {panel}, timeout=5, interval=0.05,
                                  what=f"other panels closed on moving onto {button}")
                self.click(*center(self.place(button)))
                check_open(button, step)

        # Command panel open: straight up from inside it onto 帮助 closes it (no click).
        panel, help_menu = self.place("外形框1"), self.place("超级按钮3")
        x = center(harness.overlap(panel, (help_menu[0], panel[1], help_menu[2], panel[3])))[0]
        self.move(x, panel[1] + panel[3] // 8)
        self.move(x, center(help_menu)[1])
        self.s.wait_until(lambda: not self.open_panels(), timeout=5, interval=0.05, what="command panel closed")
        self.click(x, center(help_menu)[1])
        check_open("超级按钮3", len(steps))

        # The task area and the command column leave it open; the hover look of 退出
        # shows the pointer got there.
        self.move(*center(self.place("分组框1")))  # left of the open panel
        self.move(*center(self.place("图形按钮6")))
        self.wait_look(self.place("图形按钮6"), picture("btn_exit_hover.gif"), "退出 hover look")
        self.assertEqual(self.open_panels(), {"外形框3"})

        # The background label closes every panel.
        self.move(*self.background)
        self.s.wait_until(lambda: not self.open_panels(), timeout=5, interval=0.05, what="all panels closed")
        shot = self.look("closed")
        self.assert_picture(shot, "btn_help_normal.gif", 248, 139)

    def test_startup_picture_then_page(self):
        self.start(splash=True)
        shot = self.look("startup")
        shown_at = time.monotonic() - self.seen
        self.assertLess(shown_at, 2.0, "screenshot too late to see the start-up picture")
        pic = self.s.control(MAIN, "图片框2")
        self.assertEqual((tuple(pic["local"]), pic["visible"]), ((43, 30, 250, 160), True))
        # A single-line border, the picture inside it.
        for x, y in [(43, 30), (292, 30), (43, 189), (292, 189), (150, 30), (150, 189)]:
            self.assertEqual(shot.pixel(x, y), (0, 0, 0), f"border at ({x},{y})")
        self.assert_picture(shot, "startup.gif", 44, 31, size=(248, 158))

        # Its counter hides it at its sixth 500 ms tick: 3 s after the window was made, which is
        # before we first saw it, so only the counter can tell "not too early": seen hidden
        # with the counter at 12 or more, the program's own six ticks ran first.
        last_shown, count = self.wait_splash_gone()
        self.assertIsNotNone(last_shown)
        self.assertGreaterEqual(count, 12, "start-up picture hidden before its counter reached 12")
        self.assertLessEqual(time.monotonic() - self.seen, 5.0, "start-up picture shown too long")
        shot = self.look("after-startup")
        for name, top, pics in COMMANDS:
            self.assert_picture(shot, f"{pics}_normal.gif", 248, top)
        band = (44, 31 + 140, 200, 18)  # left of the command column
        still = shot.count(lambda p: p[2] > 150 and p[0] < 100, band)
        self.assertLess(still, 20, "blue band of the start-up picture still shown")

    def test_press_on_startup_picture_removes_it(self):
        # Its counter hides it on reaching 12 and counts on; seen gone with the counter short
        # of 12, it was the press. A machine too busy to look before 12 cannot tell: try again.
        counts = []
        for _ in range(3):
            self.start(splash=True)
            self.mouse_down(*self.background)
            counts.append(self.wait_splash_gone()[1])
            self.mouse_up(*self.background)
            if counts[-1] <= 10:
                break
            self.app.kill()
        self.assertLessEqual(counts[-1], 10, f"counter at {counts} when seen gone: too late to tell it was the press")
        shot = self.look("pressed-away")
        self.assertNotEqual(shot.pixel(43, 189), (0, 0, 0), "start-up picture border still drawn")
        self.assert_picture(shot, "btn_help_normal.gif", 248, 139)

    def test_panel_separators_show_their_grey(self):
        # A 1-pixel line with a sunken edge has no room for the edge: its own grey shows,
        # that of the panels' outline, not the edge's white.
        self.start()
        for button, top in [("超级按钮1", 59), ("超级按钮2", 111), ("超级按钮3", 59)]:
            rect, panel, _ = MENUS[button]
            with self.subTest(panel=panel):
                self.move(*center(self.place(button)))
                self.click(*center(self.place(button)))
                self.s.wait_until(lambda: self.open_panels() == {panel}, timeout=5, interval=0.05,
                                  what=f"only {panel} open")
                shot = self.look(f"separator-{panel}")
                y = 44 + top
                row = [(x, hexrgb(shot.pixel(x, y))) for x in range(rect[0] + 3, rect[0] + 3 + 95)
                       if shot.pixel(x, y) != OUTLINE]
                self.assertFalse(row, f"separator of {panel} not {hexrgb(OUTLINE)}: {row[:5]}")
                self.move(*self.background)

    def test_drag_by_title_then_background(self):
        self.start()
        # Before any press on the title, a drag on the background moves nothing.
        x, y = self.background
        self.mouse_down(x, y)
        self.move(x + 20, y + 20)
        self.mouse_up(x + 20, y + 20)
        time.sleep(0.3)
        self.assertEqual(self.s.windows()[0]["rect"], [50, 50, 300, 194])
        # The first press on the title already drags.
        title = center(self.place("标签2"))
        for name, (x, y), (dx, dy) in [("title", title, (40, 30)), ("background", self.background, (-30, -20))]:
            with self.subTest(press_on=name):
                before = self.s.windows()[0]["rect"]
                self.mouse_down(x, y)
                self.move(x + dx // 2, y + dy // 2)
                self.move(x + dx, y + dy)
                self.mouse_up(x + dx, y + dy)
                want = [before[0] + dx, before[1] + dy, 300, 194]
                self.s.wait_until(lambda: self.s.windows()[0]["rect"] == want, timeout=5, interval=0.05,
                                  what=f"window at {want}")
                self.origin = tuple(want[:2])
                self.assertIn(tuple(want), self.s.x_geometry("oravix.exe"))
                shot = self.look(f"dragged-{name}")
                self.assertEqual(shot.pixel(1, 1), (0x38, 0x50, 0x3D))
                self.assert_picture(shot, "btn_close_normal.gif", 276, 1)


def redder_than_face(p) -> bool:
    """Maroon text (#800000), anti-aliased edges included, on the #ECECEC face."""
    return p[0] - p[1] > 40


class HighDpiLook(ProgramTestCase):
    judges_time = False
    fresh_prefix = True  # its own LogPixels

    def test_one_line_labels_clip_rather_than_drop_characters(self):
        # At 144 dpi the date label, 138 pixels wide, can be a few pixels narrower than its
        # text (dates of two-digit months and days); its last character must be clipped at
        # the edge, not wrapped onto a second line out of sight.
        self.s.reg_import('[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:00000090\n')
        self.start(relay=False, splash="wait")
        label = self.s.control(MAIN, "时间标签")
        x, y, w, h = label["rect"]
        self.assertEqual((w, h), (138, 23), "not drawn at 144 dpi")
        text = label["text"]
        width = self.s.probe("extent", "宋体", "18", text)[1]["width"]
        win = self.main_window()["rect"]
        self.s.screenshot("window-144dpi.png", region=tuple(win))
        shot = self.s.screenshot("date-label-144dpi.png", region=(x, y, w, h))
        inked = [i for i in range(w) if any(redder_than_face(shot.pixel(x + i, y + j)) for j in range(h))]
        self.assertTrue(inked, f"no text in the date label ({text!r})")
        self.assertGreaterEqual(inked[-1], min(width, w) - 4,
                                f"{text!r} ({width} px) ends at {inked[-1]} of {w}: characters dropped")


class CountdownPageLook(ProgramTestCase):
    judges_time = False

    def test_countdown_caption_whole_and_separator_grey(self):
        self.start(relay=False)
        self.choose_mode("倒时单选框")
        self.s.wait_until(lambda: self.s.control(MAIN, "标签8")["visible"] or None, 5, what="countdown page shown")
        ctrls = self.s.controls(MAIN)
        x, y, w, h = ctrls["标签8"]["rect"]
        shot = self.s.screenshot("countdown-page.png", region=tuple(self.main_window()["rect"]))
        # "倒计时" is a pixel wider than its 35-pixel label: the third character shows all the same.
        third = shot.count(redder_than_face, (x + 24, y, w - 24, h))
        self.assertGreater(third, 10, "the third character of 倒计时 is missing")
        sx, sy, sw, sh = ctrls["标签17"]["rect"]
        wrong = [(i, hexrgb(shot.pixel(sx + i, sy))) for i in range(sw) if shot.pixel(sx + i, sy) != OUTLINE]
        self.assertFalse(wrong, f"标签17 not {hexrgb(OUTLINE)}: {wrong[:5]}")


if __name__ == "__main__":
    unittest.main()
