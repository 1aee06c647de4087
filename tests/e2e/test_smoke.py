"""Checks the harness itself against the stand-in (fixtures/standin.cpp):
window reading, real input, screenshots, the tray fallback and the relay trace.
If these fail, the tests of the real program cannot be trusted either."""

import unittest

import harness
from harness import E2ETestCase, EWX_FORCE, EWX_POWEROFF, SHTDN_REASON_FLAG_PLANNED

MAIN = "Oravix.MainWindow"
WHITE = (255, 255, 255)


def dark(rgb):
    return sum(rgb) < 200


@unittest.skipUnless(harness.standin_exe(), "no stand-in exe (ORAVIX_E2E_STANDIN)")
class StandInSmoke(E2ETestCase):
    reads_calls = ("ExitWindowsEx", "SetSuspendState")
    judges_time = False

    def start(self, relay=False):
        app = self.s.launch(harness.standin_exe(), relay=relay)
        self.s.wait_window(MAIN, app=app)
        return app

    def test_window_place_texts_and_chinese_rendering(self):
        self.start()
        win = self.s.windows()[0]
        self.assertEqual((win["class"], win["text"], win["rect"]), (MAIN, "", [50, 50, 300, 194]))
        self.assertIn((50, 50, 300, 194), self.s.x_geometry("standin.exe"))

        ctrls = self.s.controls(MAIN)
        for name, cls, text in [
            ("标题标签", "Static", "定时关机：输入分钟"),
            ("时编辑框", "Edit", ""),
            ("强制复选框", "Button", "强制"),
            ("关机按钮", "Button", "立即关机"),
        ]:
            with self.subTest(name=name):
                self.assertEqual((ctrls[name]["class"], ctrls[name]["text"]), (cls, text))
        self.assertEqual(ctrls["标题标签"]["local"], [10, 10, 280, 24])
        self.assertEqual(ctrls["强制复选框"]["checked"], 0)

        info = self.s.info()
        self.assertEqual((info["acp"], info["locale"]), (936, "zh-CN"), "Wine is not running in zh-CN")
        for face in ["微软雅黑", "宋体", "@gui"]:
            with self.subTest(face=face):
                self.assertEqual(self.s.glyphs(face, "定时关机")["missing"], 0)

        shot = self.s.screenshot("main.png", region=(0, 0, 400, 260))
        self.assertEqual(shot.pixel(55, 55), WHITE)  # window body
        x, y, w, h = ctrls["标题标签"]["rect"]
        self.assertGreater(shot.count(dark, (x, y, w, h)), 100, "label text not drawn")

    def test_real_input_reaches_controls(self):
        self.start()
        self.s.click_control(MAIN, "时编辑框")
        self.s.type("90")
        edit = self.s.wait_text(MAIN, "时编辑框", "90")
        self.assertTrue(edit["focused"])
        self.s.key("BackSpace")
        self.s.wait_text(MAIN, "时编辑框", "9")

        self.s.click_control(MAIN, "强制复选框")
        self.s.wait_until(lambda: self.s.control(MAIN, "强制复选框")["checked"] == 1, what="check box checked")

    def test_power_off_request_ends_wine_session(self):
        bystander = self.s.launch(harness.standin_exe(), name="bystander")
        self.s.wait_window(MAIN, app=bystander)
        app = self.s.launch(harness.standin_exe(), relay=True)
        self.s.wait_until(lambda: len(self.s.windows()) == 2, what="two windows")
        button = self.s.control(MAIN, "关机按钮")  # the newest window is on top

        clicked = harness.monotonic_raw()
        self.s.click(*self.s.center(button))
        call = app.wait_relay_call("ExitWindowsEx")[0]
        self.assertEqual(call.args, [EWX_POWEROFF | EWX_FORCE, SHTDN_REASON_FLAG_PLANNED])
        # The forced request may end the caller before its return reaches the trace.
        self.assertIn(call.retval, (1, None))
        self.assertTrue(clicked <= call.time <= harness.monotonic_raw(), (clicked, call.time))

        # EWX_FORCE: Wine's wineboot --kill terminates every process of the prefix, with exit code 0.
        self.assertIn(app.wait_for_exit(15), harness.ENDED_BY_SESSION)
        self.assertIn(bystander.wait_for_exit(15), harness.ENDED_BY_SESSION)
        self.assertEqual(self.s.windows(), [])

    def test_suspend_request_and_normal_exit_code(self):
        app = self.start(relay=True)
        self.s.click_control(MAIN, "睡眠按钮")
        call = app.wait_relay_call("SetSuspendState")[0]
        self.assertEqual(call.args, [0, 0, 0])
        self.assertTrue(app.running())

        self.s.click_control(MAIN, "退出按钮")
        self.assertEqual(app.wait_for_exit(10), 7)
        self.assertEqual(app.relay_calls("ExitWindowsEx"), [])

    def test_tray_icon_in_fallback_window(self):
        self.start()
        x, y = self.s.tray_icon_point(0)
        shot = self.s.screenshot("tray.png", region=(0, 0, 200, 60))
        cell = (x - 10, y - 10, 20, 20)
        self.assertGreater(shot.count(lambda p: p != WHITE, cell), 20, "no icon drawn in the tray cell")
        self.s.click_tray_icon(0)
        self.s.wait_text(MAIN, "标题标签", "托盘图标已单击")


if __name__ == "__main__":
    unittest.main()
