"""High contrast: with the scheme turned on while Oravix runs (fixtures/high_contrast.cpp:
SPI_SETHIGHCONTRAST and the user's saved setting, which is all Wine 8 keeps, told to every
window, and High Contrast Black's colours), every page,
the mode dialog, the icon's menu and the warning box are drawn in the system's colours;
turned off again, the skin is as designed. Oravix starts without Wine's visual style, whose
colours would stand in for the scheme's. Screenshots hc-*.png."""

from __future__ import annotations

import os
from pathlib import Path

import harness
from program import MAIN, MODE_DIALOG
from test_tray import TrayTestCase

FACE = (236, 236, 236)
BLACK = (0, 0, 0)
NAVY = (0, 0, 128)   # the scheme's title
def PURPLE(p) -> bool:  # the unit labels' own #9000FF, and its smoothed edges
    return p[2] > 200 and p[1] < 80 and p[0] > 100
BOX = "Oravix.PowerWarningBox"
PAGES = (("定时单选框", 0), ("倒时单选框", 1), ("其他单选框", 2), ("完成单选框", 3))


def fixture() -> Path:
    return harness.fixture_exe("high_contrast.exe")


class HighContrast(TrayTestCase):
    fresh_prefix = True  # the scheme's colours go into the prefix's registry

    def scheme(self, on: bool) -> None:
        app = self.s.launch(fixture(), "on" if on else "off", name="high_contrast")
        app.wait_for_exit(30)
        # Wine's SPI_GETHIGHCONTRAST says off whatever is set: the saved setting is what it keeps.
        self.assertIn(f"saved={'on' if on else 'off'}", app.stdout())

    def share(self, cls: str, colour: tuple[int, int, int], shot_name: str) -> float:
        """How much of the window's area is the colour; its screenshot saved."""
        x, y, w, h = self.s.wait_window(cls, timeout=10)["rect"]
        shot = self.s.screenshot(shot_name, region=(x, y, w, h))
        return shot.count(colour if callable(colour) else lambda p: p == colour) / (w * h)

    def purple(self, shot_name: str) -> int:
        x, y, w, h = self.s.wait_window(MAIN, timeout=10)["rect"]
        return self.s.screenshot(shot_name, region=(x, y, w, h)).count(PURPLE)

    def wait_share(self, cls: str, colour, at_least: float, shot_name: str) -> float:
        got = self.s.wait_until(lambda: (s := self.share(cls, colour, shot_name)) >= at_least and s or None, 10,
                                what=f"{shot_name}: {colour} over {at_least:.0%}")
        return got

    def title_strip(self, cls: str) -> tuple[int, int, int]:
        x, y, w, h = self.s.wait_window(cls, timeout=10)["rect"]
        # The arming balloon may lie over the strip for its seconds.
        def covers(t) -> bool:
            r = t["rect"]
            return r[0] < x + w and x < r[0] + r[2] and r[1] < y + 8 and y < r[1] + r[3]
        self.s.wait_until(lambda: not [t for t in self.s.windows(all=True) if t["class"] == "tooltips_class32"
                                       and t["visible"] and covers(t)], 20, what="no balloon over the title strip")
        shot = self.s.screenshot(region=(x, y, w, h))
        return shot.pixel(x + w // 2, y + 4)  # above the words

    def test_every_page_menu_and_box_in_the_systems_colours_and_back(self):
        classic = self.s.launch(fixture(), "classic", name="classic")
        self.assertEqual(classic.wait_for_exit(30), 0)
        self.scheme(True)
        try:
            self.start()
            for choice, page in PAGES:
                self.choose_mode(choice)
                self.wait_share(MAIN, BLACK, 0.3, f"hc-page{page}.png")
                self.assertLess(self.share(MAIN, FACE, f"hc-page{page}.png"), 0.02, "a face left as designed")
                self.assertLess(self.purple(f"hc-page{page}.png"), 5, "the unit labels' own colour")
                self.assertEqual(self.title_strip(MAIN), NAVY)
            self.open_mode_dialog()
            self.wait_share(MODE_DIALOG, BLACK, 0.3, "hc-mode-dialog.png")
            self.assertEqual(self.title_strip(MODE_DIALOG), NAVY)
            self.s.key("Escape")
            self.s.wait_gone(MODE_DIALOG, 10)
            # The icon's menu: the scheme's menu face, no band.
            menu = self.open_menu()
            x, y, w, h = menu["rect"]
            shot = self.s.screenshot("hc-menu.png", region=(x, y, w, h))
            self.assertGreater(shot.count(lambda p: p == BLACK) / (w * h), 0.5)
            # The band's edge, left of the pictures, which stay as drawn.
            self.assertEqual(shot.count(lambda p: p[0] > 150 and p[1] < 80 and p[2] < 80, (x + 2, y + 3, 2, h - 6)), 0,
                             "the red band")
            self.s.click(harness.SCREEN[0] - 50, harness.SCREEN[1] - 50)  # keys do not reach it under Wine
            self.s.wait_until(self.no_menu, 5, what="menu closed")
            # The warning box: a countdown of 25 s opens it at once.
            self.choose_mode("倒时单选框")
            self.s.click_control(MAIN, "编辑框3")
            self.s.type("25")
            self.s.wait_until(lambda: self.s.control(MAIN, "编辑框3")["text"] == "25" or None, 5, what="typed")
            self.s.click_control(MAIN, "计时图形按钮")
            self.wait_share(BOX, BLACK, 0.3, "hc-warning-box.png")
            self.s.click_control(BOX, "图形按钮1")  # 取消
            self.s.wait_gone(BOX, 5)
        finally:
            self.scheme(False)
        # Off while it runs: as designed, the unit labels purple again.
        self.choose_mode("定时单选框")
        self.wait_share(MAIN, FACE, 0.3, "hc-off.png")
        self.assertGreater(self.purple("hc-off.png"), 30)
        designed = self.title_strip(MAIN)
        # And on again while it runs: the skin's own colours go.
        self.scheme(True)
        try:
            self.s.wait_until(lambda: self.purple("hc-on-again.png") < 5 or None, 10,
                              what="the scheme taken up again")
            self.assertNotEqual(self.title_strip(MAIN), designed)
        finally:
            self.scheme(False)


if __name__ == "__main__":
    import unittest
    unittest.main()
