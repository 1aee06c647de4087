"""The mode dialog of the real oravix.exe, and the countdown it opens up, driven
through the program's own controls with real clicks and typing."""

import datetime as dt
import shutil
import subprocess
import time

import harness
from harness import ENDED_BY_SESSION, ES_CONTINUOUS, ES_SYSTEM_REQUIRED, EWX_FORCE, EWX_REBOOT, monotonic_raw, reads
from program import MAIN, MODE_DIALOG as MODE, ProgramTestCase, safe_target

# Typing the third page's entries takes about 12 s; then 20 s of watching the clock line.
LEAD = 12.0 + 22.0
WATCH = 20.0



class ModeSteps(ProgramTestCase):
    def caption(self) -> str:
        return self.main_window()["text"]

    def kept_awake_after(self, since: float):
        """The program's own calls since `since` that keep the system awake: the countdown armed or
        continued (nothing else is armed). Its ticks are the window's second clock's, no timer of its own."""
        return [c for c in self.app.relay_calls("SetThreadExecutionState")
                if c.time >= since and c.args[0] == ES_SYSTEM_REQUIRED | ES_CONTINUOUS]



class Modes(ModeSteps):
    def test_keyboard_moves_between_choices_confirms_and_closes(self):
        self.start()
        # Escape closes and changes nothing, whatever was chosen meanwhile.
        self.open_mode_dialog()
        self.s.screenshot(self.artifacts / "mode_dialog.png")
        self.s.key("Down")
        self.s.wait_until(lambda: self.s.control(MODE, "倒时单选框")["checked"] == 1, 5, what="Down chose 倒计时")
        self.s.key("Escape")
        self.s.wait_gone(MODE, 10)
        self.assertEqual(self.s.control(MAIN, "关机")["checked"], 1)
        self.assertFalse(self.s.control(MAIN, "计时图形按钮")["visible"])
        # Arrows walk the group (定时 again at each opening); Enter confirms.
        self.open_mode_dialog()
        self.assertEqual(self.s.control(MODE, "定时单选框")["checked"], 1)
        self.s.key("Down", "Down")
        self.s.wait_until(lambda: self.s.control(MODE, "其他单选框")["checked"] == 1, 5, what="Down twice chose 其他任务")
        self.s.key("Up")
        self.s.wait_until(lambda: self.s.control(MODE, "倒时单选框")["checked"] == 1, 5, what="Up chose 倒计时")
        self.s.key("Return")
        self.s.wait_gone(MODE, 10)
        ctrls = self.s.controls(MAIN)
        self.assertTrue(ctrls["计时图形按钮"]["visible"] and ctrls["关机1"]["checked"] == 1 and ctrls["关机"]["checked"] == 0)

    @reads("SetThreadExecutionState", "ExitWindowsEx")
    def test_countdown_counts_down_in_the_caption_and_restarts(self):
        for paused in (False, True):
            with self.subTest(paused=paused):
                app = self.start()
                self.choose_mode("倒时单选框")
                ctrls = self.s.controls(MAIN)
                self.assertTrue(ctrls["计时图形按钮"]["visible"] and not ctrls["定时图形按钮"]["visible"])
                for field, text in (("编辑框1", "0"), ("编辑框2", "0"), ("编辑框3", "3")):
                    self.s.click_control(MAIN, field)
                    self.s.type(text)
                self.s.wait_until(lambda: self.s.control(MAIN, "编辑框3")["text"] == "3", 5, what="countdown typed")
                self.s.click_control(MAIN, "重启1")
                self.s.wait_until(lambda: self.s.control(MAIN, "重启1")["checked"] == 1, 5, what="重启1 checked")

                before = monotonic_raw()
                self.s.click_control(MAIN, "计时图形按钮")
                armed = self.s.wait_until(lambda: self.kept_awake_after(before), 5, what="countdown armed")[0]

                seen = []
                def watch(until: str):
                    def step():
                        text = self.caption()
                        if not seen or seen[-1] != text:
                            seen.append(text)
                        return text == until
                    self.s.wait_until(step, 10, interval=0.05, what=f"caption {until}")

                start, left = armed, 3
                if paused:
                    pause = self.s.center(self.s.control(MAIN, "超级按钮4"))  # found before: a press held 100 ms is late enough
                    watch("3")
                    self.s.click(*pause)
                    self.s.wait_until(lambda: self.s.control(MAIN, "超级按钮4")["text"] == "继续", 5, what="paused")
                    # A busy machine may let one more tick in before the press: 3 or 2 is left.
                    held = self.caption()
                    self.assertIn(held, ("3", "2"))
                    time.sleep(2.5)
                    self.assertEqual(self.caption(), held)  # nothing counts while paused
                    left = int(held) - 1
                    mark = monotonic_raw()
                    self.s.click_control(MAIN, "超级按钮4")
                    start = self.s.wait_until(lambda: self.kept_awake_after(mark), 5, what="countdown continued")[0]
                watch("0")
                call = app.wait_relay_call("ExitWindowsEx", timeout=10)[0]
                self.assertEqual(call.args[0], EWX_REBOOT | EWX_FORCE, call.line)
                # The caption showed every second down to 0 (a busy probe may miss one, never invent one).
                shown = [t for t in seen if t in ("3", "2", "1", "0")]
                self.assertEqual(shown, sorted(shown, reverse=True))
                self.assertEqual(shown[-1], "0")
                # Armed: ticks at +1 .. +4 show 3 .. 0, +5 fires. Continued with n shown: its ticks show
                # n-1 .. 0, and the one after fires.
                expected = left + 2.0
                took = call.time - start.time
                with open(self.artifacts / "timing.txt", "a") as f:
                    f.write(f"paused={paused}: fired {took:.3f} s after {'continue' if paused else 'arming'}\n")
                self.assertAlmostEqual(took, expected, delta=0.5)
                self.assertIn(app.wait_for_exit(15), ENDED_BY_SESSION)
                self.s.end_processes()  # the next case in a new session, not the one going down


class MarginPress(ModeSteps):
    judges_time = False

    def test_press_on_the_third_page_margin_leaves_an_armed_schedule_alone(self):
        # The mode dialog drops what is armed before it shows another page, so the
        # third page in view is armed by its own 开始.
        now = dt.datetime.now()
        target = now + dt.timedelta(minutes=10)
        if target.date() != now.date():
            self.skipTest("the target would fall on the next day")
        app = self.start(relay=False)
        self.choose_mode("其他单选框")
        for field, value in zip(("时编辑框1", "分编辑框1", "秒编辑框1"), (target.hour, target.minute, 0)):
            self.s.click_control(MAIN, field)
            self.s.type(str(value))
        self.s.click_control(MAIN, "定时图形按钮")
        self.s.wait_until(lambda: not self.s.control(MAIN, "时编辑框1")["enabled"] or None, 5, what="armed")
        x, y, w, h = self.s.control(MAIN, "外形框5")["rect"]
        group = self.s.control(MAIN, "分组框3")["rect"]
        self.assertGreater(group[0] - x, 2, "no margin left of the group box")
        before = self.s.control(MAIN, "现在时间标签1")["text"]
        self.s.click(x + 1, y + h // 2)
        # A tick comes after the input before it: the line it writes shows the press was taken.
        line = self.s.wait_until(lambda: (t := self.s.control(MAIN, "现在时间标签1")["text"]) != before and t, 5,
                                 what="a tick of the line after the press on the margin")
        self.assertTrue(line.startswith(" 剩余时间："), line)
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签1")["text"] != line or None, 5,
                          what="remaining time still counting")
        self.assertTrue(app.running())
        self.assertTrue(self.main_window()["visible"])
        self.assertFalse(self.s.control(MAIN, "时编辑框1")["enabled"])


class ThirdPage(ModeSteps):
    """其他任务: at the target second the program starts and is waited for with the
    window live, then ReminderBox, the music, InfoBox, and no power request."""
    reads_calls = ("ExitWindowsEx", "SetSuspendState", "mciSendStringW")

    def check(self, box: str) -> None:
        self.s.click_control(MAIN, box)
        self.s.wait_until(lambda: self.s.control(MAIN, box)["checked"] == 1, 5, what=f"{box} checked")

    def box_text(self, cls: str) -> str:
        self.s.wait_window(cls, timeout=10, app=self.app)
        return self.s.control(cls, "编辑框1")["text"]

    def test_program_reminder_music_then_no_power(self):
        drive = self.s.prefix / "drive_c"
        shutil.copy(harness.task_exe(), drive / "task.exe")
        started_file = drive / "task_started.txt"
        started_file.unlink(missing_ok=True)
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", str(drive / "tune.wav"), "synth", "0.5", "sine", "440"],
                       check=True)

        app = self.start()
        self.choose_mode("其他单选框")
        self.type_into("运行程序编辑框", "C:\\task.exe")
        self.check("运行程序选择框")
        self.type_into("播放音乐编辑框", "C:\\tune.wav")
        self.check("播放音乐选择框")
        self.type_into("窗口内容编辑框", "睡觉")
        self.check("弹出窗口选择框")
        # 其他任务 left every power choice unchecked.
        ctrls = self.s.controls(MAIN)
        self.assertEqual([n for n in ("关机", "重启", "注销", "待机") if ctrls[n]["checked"]], [])

        target = safe_target(LEAD)
        for field, value in zip(("时编辑框1", "分编辑框1", "秒编辑框1"), (target.hour, target.minute, target.second)):
            self.type_into(field, str(value))
        self.s.click_control(MAIN, "定时图形按钮")
        self.wait_fields_enabled(False)
        self.assertLess(time.time(), target.timestamp(), "armed too late; raise LEAD")

        # While armed, the page's one clock line shows the remaining time, steadily.
        line = lambda: self.s.control(MAIN, "现在时间标签1")["text"]
        self.s.wait_until(lambda: line().startswith(" 剩余时间："), 3, what="remaining time shown")
        watch = min(WATCH, target.timestamp() - time.time() - 1.5)
        seen = self.s.probe("sample", MAIN, "现在时间标签1", f"{watch:.1f}", "20", timeout=watch + 30)[1]
        self.assertGreater(seen["samples"], watch * 10, seen)
        self.assertEqual([t for t, n in seen["texts"] if not t.startswith(" 剩余时间：")], [], seen)
        with open(self.artifacts / "timing.txt", "a") as f:
            f.write(f"clock line over {watch:.1f} s: {seen}\n")

        # The program starts within its target second.
        self.s.wait_until(lambda: started_file.exists() and started_file.read_text().strip(), LEAD + 10,
                          what="task program started")
        started = int(started_file.read_text()) / 1000
        self.assertTrue(0 <= started - target.timestamp() < 1.0, f"started {started - target.timestamp():+.3f} s")
        self.s.wait_window("Oravix.TestTask", timeout=10)

        # While it runs, MainWindow's clock goes on ticking and nothing else happens yet.
        first = self.s.control(MAIN, "现在时间标签1")["text"]
        self.s.wait_until(lambda: self.s.control(MAIN, "现在时间标签1")["text"] != first, 4, what="clock ticking")
        self.assertEqual([w for w in self.s.windows() if w["class"] == "Oravix.ReminderBox"], [])
        self.s.screenshot(self.artifacts / "program_running.png")
        self.s.click_control("Oravix.TestTask", "结束")

        # ReminderBox with the user's text; the music waits for it.
        self.assertEqual(self.box_text("Oravix.ReminderBox"), "睡觉")
        self.s.screenshot(self.artifacts / "reminder_box.png")
        self.assertEqual(self.music_opens(app), [])
        self.s.click_control("Oravix.ReminderBox", "图形按钮1")
        self.s.wait_gone("Oravix.ReminderBox", 10)

        # Then the music, then InfoBox with its notice.
        opens = self.s.wait_until(lambda: self.music_opens(app), 5, what="music opened")
        self.assertIn("C:\\tune.wav", opens[0])
        self.assertEqual(self.box_text("Oravix.InfoBox"), "提醒！你指定任务的时间到啦！^o^")
        self.s.screenshot(self.artifacts / "info_box.png")
        self.s.click_control("Oravix.InfoBox", "图形按钮1")
        self.s.wait_gone("Oravix.InfoBox", 10)

        # No power action was checked, so none follows.
        time.sleep(1.5)
        self.assertEqual(app.relay_calls("ExitWindowsEx") + app.relay_calls("SetSuspendState"), [])
        self.assertTrue(app.running())

        # 定时 chosen afterwards: the first page's 关机 is checked again, the third page cleared.
        self.choose_mode("定时单选框")
        ctrls = self.s.controls(MAIN)
        self.assertEqual([n for n in ("关机", "重启", "注销", "待机") if ctrls[n]["checked"]], ["关机"])
        self.assertEqual([ctrls[n]["text"] for n in ("运行程序编辑框", "播放音乐编辑框", "窗口内容编辑框")], ["", "", ""])
        self.assertTrue(ctrls["定时图形按钮"]["visible"])

    @staticmethod
    def music_opens(app) -> list[str]:
        # Relay lines show a string argument as its address, then its text.
        texts = [next((a for a in c.args if isinstance(a, str)), "") for c in app.relay_calls("mciSendStringW")]
        return [t for t in texts if t.startswith("open ")]
