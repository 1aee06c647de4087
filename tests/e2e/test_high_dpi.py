"""MainWindow, a dialog and the pop-up menu at 144 and 192 dpi (the prefix's LogPixels):
sizes from the 96-dpi layout, and the pictures of the 150 % and 200 % sets on screen
pixel for pixel, where the 96-dpi picture stretched would show blocks of one colour.
Screenshots: main-<dpi>.png, startup-<dpi>.png, dialog-<dpi>.png, menu-<dpi>.png."""

import functools
import math
import subprocess

import harness
from harness import CONVERT, Image
from program import MAIN, ProgramTestCase, near

ASSETS = harness.REPO / "assets"
ABOUT = "Oravix.AboutAuthorWindow"
MENU = "#32768"
# The pop-up menu at 96 dpi: twelve items of 22 pixels and two separators of 7.
MENU_ITEMS_HEIGHT = 12 * 22 + 2 * 7
# The time displays of the four pages, and the longest lines written into them later.
TIME_DISPLAYS = ("剩余时间标签", "现在时间标签3", "现在时间标签1", "等待状态标签")
# (The fourth page fits its own line to its label: test_watch checks what it writes.)
WRITTEN_LINES = (" 剩余时间：已错过 23:59:59，已取消", " 剩余时间：已取消")
# The program icon of the larger sets holds 16, 20, 24, 32 ... pixels, in that order.
ICON_FRAME = {24: 2, 32: 3}


def scaled(v: int, dpi: int) -> int:
    """The layout's one rounding rule: to the nearest device pixel, halves up."""
    return math.floor(v * dpi / 96 + 0.5)


@functools.cache
def picture(name: str, background: tuple[int, int, int] | None = None) -> Image:
    """An asset decoded by ImageMagick ("file.ico[n]" for one image of an icon), over background."""
    flat = ["-background", "#%02X%02X%02X" % background, "-flatten"] if background else []
    raw = subprocess.run([CONVERT, str(ASSETS / name), *flat, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True, timeout=60).stdout
    return Image.from_ppm(raw)


def save_png(shot: Image, path) -> None:
    ppm = b"P6 %d %d 255\n" % (shot.width, shot.height) + shot.data
    subprocess.run([CONVERT, "ppm:-", str(path)], input=ppm, check=True, timeout=60)


def mismatches(shot: Image, pic: Image, left: int, top: int, size=None, tol: int = 16, limit=None) -> list:
    """Pixels where the screen at (left, top) differs from pic by more than tol in a channel
    (the first `limit` of them, if given)."""
    w, h = size or (pic.width, pic.height)
    found = []
    for y in range(h):
        for x in range(w):
            got, want = shot.pixel(left + x, top + y), pic.pixel(x, y)
            if not near(got, want, tol):
                found.append((left + x, top + y, got, want))
                if limit and len(found) >= limit:
                    return found
    return found


def mixed_blocks(shot: Image, rect, origin) -> tuple[int, int]:
    """Of the 2 x 2 pixel blocks inside rect (screen), aligned to origin (the client area's
    top left), how many hold more than one colour, and how many there are."""
    x0, y0, w, h = rect
    bx = x0 + (x0 - origin[0]) % 2
    by = y0 + (y0 - origin[1]) % 2
    mixed = total = 0
    for y in range(by, y0 + h - 1, 2):
        for x in range(bx, x0 + w - 1, 2):
            colours = {shot.pixel(x + i, y + j) for i in (0, 1) for j in (0, 1)}
            total += 1
            mixed += len(colours) > 1
    return mixed, total


class HighDpi(ProgramTestCase):
    fresh_prefix = True  # its own LogPixels

    def at_dpi(self, dpi: int) -> None:
        set_ = 150 if dpi <= 168 else 200
        self.s.reg_import('[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' % dpi)
        # The start-up picture first: it shows for its first 3 s, inside its one-pixel border,
        # where the program puts it (43, 30). Screenshots alone, no probe, to be quick enough
        # on a busy machine; one that sees the first window of a fresh prefix too late starts again.
        seen = []
        place = [scaled(43, dpi), scaled(30, dpi), scaled(43 + 250, dpi), scaled(30 + 160, dpi)]

        def startup_shown():
            x, y = self.origin[0] + place[0], self.origin[1] + place[1]
            w, h = place[2] - place[0], place[3] - place[1]
            shot = self.s.screenshot(region=(x, y, w, h))
            diff = mismatches(shot, picture(f"{set_}/startup.gif"), x + 1, y + 1, (w - 2, h - 2), limit=2)
            seen.append(f"differ: {diff}")
            return None if diff else ((x, y, w, h), shot)
        for attempt in range(4):
            self.start(relay=False, splash="keep")
            try:
                rect, shot = self.s.wait_until(startup_shown, timeout=4, interval=0.02, what="start-up picture")
                break
            except TimeoutError:
                if attempt == 3:
                    self.fail(f"the start-up picture of the {set_} % set never showed: {seen[:2]} ... {seen[-2:]}")
        self.assertEqual(self.s.control(MAIN, "图片框2")["rect"], list(rect), "the start-up picture's place")
        origin = self.origin
        self.assertEqual(list(rect[2:]), [scaled(250, dpi), scaled(160, dpi)])
        save_png(shot, self.s.test_dir / f"startup-{dpi}.png")
        if dpi == 192:
            x, y, w, h = rect
            mixed, total = mixed_blocks(shot, (x + 1, y + 1, w - 2, h - 2), origin)
            self.assertGreaterEqual(mixed * 20, total, f"start-up picture: {mixed} of {total} blocks of 2 x 2 mixed")
        self.wait_splash_gone()

        # MainWindow: 300 x 194 at 96 dpi.
        win = self.main_window()
        self.assertEqual(win["rect"][2:], [scaled(300, dpi), scaled(194, dpi)])
        main = self.s.screenshot(f"main-{dpi}.png", region=tuple(win["rect"]))

        # The close button and the title icon, as the set draws them.
        close = self.s.control(MAIN, "图形按钮1")["rect"]
        self.assertEqual(close[2:], [scaled(20, dpi)] * 2)
        diff = mismatches(main, picture(f"{set_}/btn_close_normal.gif"), close[0], close[1])
        self.assertEqual(len(diff), 0, f"close button: pixels differ; first {diff[:5]}")
        box = self.s.control(MAIN, "图片框1")["rect"]
        n = scaled(16, dpi)  # the 16-pixel image of the 96-dpi title, drawn for this DPI
        ix, iy = box[0] + (box[2] - n) // 2, box[1] + (box[3] - n) // 2
        bg = main.pixel(box[0], box[1])
        icon = picture(f"{set_}/program.ico[{ICON_FRAME[n]}]", bg)
        diff = mismatches(main, icon, ix, iy)
        self.assertEqual(len(diff), 0, f"title icon: pixels differ from the {n}-pixel image; first {diff[:5]}")
        if dpi == 192:
            for what, rect in (("close button", close), ("title icon", box)):
                mixed, total = mixed_blocks(main, rect, origin)
                self.assertGreaterEqual(mixed * 20, total, f"{what}: {mixed} of {total} blocks of 2 x 2 mixed")

        # One-line labels keep their text on their line, whole: 宋体 9 pt at this DPI fits
        # (the face standing in for it may run a few pixels wider, as at 144 dpi before).
        px = scaled(12, dpi)
        checked = []
        for name, c in self.s.controls(MAIN).items():
            x, y, w, h = c["rect"]
            if c["class"] != "OravixLabel" or not c["visible"] or not c["text"].strip() or h >= 2 * px or h < px:
                continue
            width = self.s.probe("extent", "宋体", str(px), c["text"])[1]["width"]
            checked.append((name, width, w))
            with self.subTest(label=name, text=c["text"]):
                self.assertLessEqual(width, w + 4, f"{c['text']!r} is {width} pixels in a label {w} wide")
        self.assertIn("时间标签", [n for n, _, _ in checked], checked)
        print(f"one-line labels at {dpi} dpi (name, text width, label width): {checked}")
        self.assert_written_lines_fit(dpi)

        # A dialog: 关于作者, 300 x 200 at 96 dpi, its buttons from the set.
        self.s.click_control(MAIN, "超级按钮3")
        self.s.wait_until(lambda: self.s.control(MAIN, "外形框3")["visible"], 5, what="help panel open")
        self.s.click_control(MAIN, "超级按钮14")
        dlg = self.s.wait_window(ABOUT, timeout=10)
        self.assertEqual(dlg["rect"][2:], [scaled(300, dpi), scaled(200, dpi)])
        ctrls = self.s.controls(ABOUT)
        want = {"图形按钮2": f"{set_}/btn_close_normal.gif", "图形按钮1": f"{set_}/btn_dlgclose_normal.gif"}

        def dialog_drawn():
            shot = self.s.screenshot(region=tuple(dlg["rect"]))
            return shot if all(not mismatches(shot, picture(pic), *ctrls[name]["rect"][:2])
                               for name, pic in want.items()) else None
        try:
            self.s.wait_until(dialog_drawn, 5, interval=0.1, what="dialog drawn")
        except TimeoutError:
            pass  # the assertion below shows the differences
        shot = self.s.screenshot(f"dialog-{dpi}.png", region=tuple(dlg["rect"]))
        for name, pic in want.items():
            diff = mismatches(shot, picture(pic), *ctrls[name]["rect"][:2])
            self.assertEqual(len(diff), 0, f"{name}: pixels differ from {pic}; first {diff[:5]}")
        self.s.click_control(ABOUT, "图形按钮2")
        self.s.wait_gone(ABOUT, 10)

        # The pop-up menu of the icon, measured at the DPI of its monitor.
        self.s.click_tray_icon(0, button=3)
        menu = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == MENU and w["visible"]],
                                 5, what="pop-up menu")[0]
        self.s.screenshot(f"menu-{dpi}.png", region=tuple(menu["rect"]))
        items = scaled(22, dpi) * 12 + scaled(7, dpi) * 2
        self.assertGreaterEqual(menu["rect"][3], items)
        self.assertLessEqual(menu["rect"][3], items + 8, "the menu is not measured at this DPI")
        self.s.key("Escape")

    def assert_written_lines_fit(self, dpi: int) -> None:
        """The longest lines the program writes into the time displays later (a moment
        missed, a cancel) fit those labels at this DPI, as the lines shown now do."""
        px = scaled(12, dpi)
        for line in WRITTEN_LINES:
            width = self.s.probe("extent", "宋体", str(px), line)[1]["width"]
            for name in TIME_DISPLAYS:
                w = self.s.control(MAIN, name)["rect"][2]
                with self.subTest(label=name, line=line, dpi=dpi):
                    self.assertLessEqual(width, w + 4, f"{line!r} is {width} pixels in a label {w} wide")

    def test_96_dpi_written_lines(self):
        self.start(relay=False, splash="wait")
        self.assertEqual(self.s.control(MAIN, "剩余时间标签")["rect"][2], 226)
        self.assert_written_lines_fit(96)

    def test_144_dpi(self):
        self.at_dpi(144)

    def test_192_dpi(self):
        self.at_dpi(192)
