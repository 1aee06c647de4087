"""The fourth page (完成后): a program picked in its drop-down that ends, a program
that rests (/idle), the network falling quiet (/net), and /after from a second copy;
the warning box, one request 30 s after the job is seen done, and the system kept
awake while armed (SetThreadExecutionState in the relay trace). The fixture judges
its own CPU time, so a loaded machine stretches its burns and never shortens them.
Screenshots: mode-dialog.png, watch-armed.png, idle-counting.png."""

from __future__ import annotations

import os
import re
import shutil
import signal
import tempfile
import time
import unittest
from pathlib import Path

import harness
from harness import EWX_FORCE, EWX_POWEROFF, EWX_REBOOT
from program import MAIN, MODE_DIALOG, wall_time
from test_command_line import OrdersTestCase, windows_path

TARGET = "Oravix.WatchTarget"
# Short, so the page's line keeps the name whole (a long one gives way: see wait_line).
TARGET_FILE = "job.exe"
BOX = "Oravix.PowerWarningBox"
ES_SYSTEM_REQUIRED, ES_CONTINUOUS = 0x1, 0x80000000
LEAD = 30.0  # the warning's half minute from the job seen done to the request
# A reading a second, and a tick that may come a second late on a loaded machine.
SLACK = 2.5
# Under Wine a program's CPU and I/O come with the process list, read every 4 s: its
# quiet counts from the first reading after the work.
LIST_EVERY = 4.0


def watch_target() -> Path:
    return harness.fixture_exe(TARGET_FILE)


def walk_list_to(s: harness.WineSession, want: str) -> str:
    """Walks the page's open drop-down with Down to the entry matching want; what it shows then."""
    for _ in range(20):
        shown = s.control(MAIN, "程序列表框")["text"]
        if re.match(want, shown):
            break
        s.key("Down")
        s.wait_until(lambda: s.control(MAIN, "程序列表框")["text"] != shown, 5, interval=0.05,
                     what=f"the list's choice moved on from {shown!r} by Down")
    return s.control(MAIN, "程序列表框")["text"]


class WatchTestCase(OrdersTestCase):
    def launch_target(self, *args: str) -> harness.App:
        self.log = self.s.test_dir / "burns.txt"
        self.log.unlink(missing_ok=True)
        target = self.s.launch(watch_target(), *args, "log", windows_path(self.log), name="watch-target")
        self.s.wait_window(TARGET, app=target)
        return target

    def burns_ended(self, count: int, timeout: float) -> list[float]:
        """The moments (Unix s) the fixture's burns ended, once it has written `count` of them."""
        def read():
            lines = self.log.read_text().split() if self.log.exists() else []
            return len(lines) >= count and [int(v) / 1000 for v in lines]
        return self.s.wait_until(read, timeout, interval=0.5, what=f"{count} burns ended")

    def awake_calls(self) -> list[int]:
        return [c.args[0] for c in self.app.relay_calls("SetThreadExecutionState")]

    def wait_line(self, pattern: str, timeout: float = 5) -> str:
        """The page's line once it matches; it shows whole in its label (the program fits it)."""
        line = self.s.wait_until(lambda: re.match(pattern, t := self.s.control(MAIN, "等待状态标签")["text"]) and t,
                                 timeout, what=f"status line like {pattern!r}")
        label = self.s.control(MAIN, "等待状态标签")["rect"][2]
        width = self.s.probe("extent", "宋体", "12", line)[1]["width"]
        self.assertLessEqual(width, label + 4, f"{line!r} is {width} pixels in a label {label} wide")
        return line

    def pick_entry(self, want: str) -> str:
        """Opens the page's drop-down at its arrow (it is filled then), walks it with the arrow
        keys to the entry matching want, and closes it with that entry kept."""
        x, y, w, h = self.s.control(MAIN, "程序列表框")["rect"]
        self.s.click(x + w - 6, y + h // 2)
        entry = walk_list_to(self.s, want)
        self.assertRegex(entry, want)
        self.s.click(x + w - 6, y + h // 2)
        return entry


class WatchPage(WatchTestCase):
    reads_calls = ("SetThreadExecutionState", "ExitWindowsEx", "CreateWindowExW")

    def test_a_program_picked_in_the_list_that_ends_brings_the_warning_and_one_request(self):
        self.start()
        target = self.launch_target()
        self.open_mode_dialog()
        self.s.click_control(MODE_DIALOG, "完成单选框")
        self.s.wait_until(lambda: self.s.control(MODE_DIALOG, "完成单选框").get("checked") == 1, 5, what="完成后 checked")
        self.s.screenshot("mode-dialog.png")
        self.s.click_control(MODE_DIALOG, "图形按钮1")
        self.s.wait_gone(MODE_DIALOG, 10)
        self.s.wait_until(lambda: self.s.control(MAIN, "完成图形按钮")["visible"], 5, what="the page's 开始 shown")
        self.assertFalse(self.s.control(MAIN, "定时图形按钮")["visible"])

        self.pick_entry(rf"^{re.escape(TARGET_FILE)} \(\d+\) Job to watch$")
        self.s.click_control(MAIN, "重启2")
        self.s.click_control(MAIN, "完成图形按钮")
        self.wait_line(rf"^ 等待 {re.escape(TARGET_FILE)} 结束$")
        self.assertFalse(self.s.control(MAIN, "程序列表框")["enabled"])
        self.s.wait_until(lambda: ES_SYSTEM_REQUIRED | ES_CONTINUOUS in self.awake_calls(), 5, what="kept awake")
        # 更改 lets the system sleep again and frees the page.
        self.s.click_control(MAIN, "完成更改按钮")
        self.s.wait_until(lambda: self.awake_calls()[-1:] == [ES_CONTINUOUS], 5, what="let sleep again")
        self.s.wait_until(lambda: self.s.control(MAIN, "程序列表框")["enabled"], 5, what="the page free")
        self.s.click_control(MAIN, "完成图形按钮")
        self.wait_line(rf"^ 等待 {re.escape(TARGET_FILE)} 结束$")
        self.s.screenshot("watch-armed.png")
        self.assertEqual(len(self.app.relay_calls("ExitWindowsEx")), 0)

        ended = harness.monotonic_raw()
        self.s.click_control(TARGET, "结束")
        target.wait_for_exit(10)
        self.s.wait_window(BOX, timeout=5)
        opened = [c for c in self.app.relay_calls("CreateWindowExW") if "Oravix.PowerWarningBox" in c.args][0]
        self.assertLess(opened.time - ended, 2.0, "the warning box opens as the end is seen")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 15)[0]
        self.assertEqual(call.args[0], EWX_REBOOT | EWX_FORCE)
        self.assertTrue(LEAD - 1 <= call.time - opened.time <= LEAD + SLACK,
                        f"requested {call.time - opened.time:.2f} s after the box opened")
        self.assertEqual(self.awake_calls()[-1], ES_CONTINUOUS, "let go before the request")
        time.sleep(1)
        self.assertEqual(len(self.app.relay_calls("ExitWindowsEx")), 1)


class WatchOrders(WatchTestCase):
    reads_calls = ("SetThreadExecutionState", "ExitWindowsEx")

    def test_after_from_a_second_copy_and_its_refusal(self):
        self.start()
        self.assertEqual(self.order("/shutdown", "/after", TARGET_FILE), (1, f"找不到正在运行的 {TARGET_FILE}"))
        self.assertEqual(self.awake_calls(), [])
        target = self.launch_target()
        self.assertEqual(self.order("/shutdown", "/after", TARGET_FILE), (0, ""))
        self.wait_line(rf"^ 等待 {re.escape(TARGET_FILE)} 结束$")
        self.assertEqual(self.s.control(MAIN, "程序列表框")["text"], TARGET_FILE)
        self.assertEqual(self.s.control(MAIN, "关机2")["checked"], 1)
        self.assertIn(ES_SYSTEM_REQUIRED | ES_CONTINUOUS, self.awake_calls())
        self.assertEqual(self.order("/cancel"), (0, f"已取消等 {TARGET_FILE} 结束后关闭系统"))
        self.s.wait_until(lambda: self.awake_calls()[-1:] == [ES_CONTINUOUS], 5, what="let sleep again")
        target.kill()

    def test_net_one_minute_in_the_quiet_network(self):
        self.start()
        self.assertEqual(self.order("/shutdown", "/net", "1"), (0, ""))
        armed = self.app.wait_relay_call("SetThreadExecutionState", timeout=5)[0]
        self.assertEqual(armed.args[0], ES_SYSTEM_REQUIRED | ES_CONTINUOUS)
        line = self.wait_line(r"^ 网络 \d+ KB/s，已空闲 0分[1-9]\d?秒/1分$", 10)
        print(f"counting: {line!r}")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=60 + LEAD + 30)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        after = call.time - armed.time
        # The count starts at arming's first reading, a little before the keep-awake call timed
        # here (89.98 s seen on two loaded cores); a second short of the minute is still caught.
        self.assertTrue(60 + LEAD - 0.5 <= after <= 60 + LEAD + 2 * SLACK, f"requested {after:.2f} s after arming")
        self.assertEqual(self.awake_calls()[-1], ES_CONTINUOUS)


class IdleOrders(WatchTestCase):
    reads_calls = ("ExitWindowsEx",)
    # The program reads the job's share of the CPU: others' load on the cores could move it.
    runs_alone = True

    def test_idle_one_minute_counts_again_after_a_burst(self):
        self.start()
        # A core for 3 s of its own time, 10 s of rest, a burst of 1 s, then rest.
        self.launch_target("burn", "3", "rest", "10", "burst", "1")
        self.assertEqual(self.order("/shutdown", "/idle", TARGET_FILE, "1"), (0, ""))
        first, burst = self.burns_ended(2, 90)
        # The name without ".exe" where the whole line would not show.
        line = self.wait_line(rf"^ {re.escape(TARGET_FILE[:-4])}(\.exe)? 占用 \d+%，已空闲 (0分[1-9]\d?秒/1分|0:[0-5]\d/1:00)$", 10)
        self.s.screenshot("idle-counting.png")
        print(f"counting: {line!r}")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=60 + LEAD + 30)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        after_burst = wall_time(call.time) - burst
        # A minute quiet from the burst, then the warning; not from the first rest.
        self.assertTrue(60 + LEAD - 1 <= after_burst <= 60 + LEAD + LIST_EVERY + 2 * SLACK,
                        f"requested {after_burst:.2f} s after the burst ended")
        self.assertGreater(wall_time(call.time) - first, 60 + LEAD + 9)

    def test_a_first_short_burst_after_a_rest_counts_again(self):
        """A fresh job that has used less CPU than Oravix rests, then burns 0.25 s. Wine's
        GetProcessTimes gives another process the asker's own times: taken as the job's, the
        burst showed only as far as it passed Oravix's own time (3-4 %), and counted nothing."""
        self.start()
        self.launch_target("burn", "0.01", "rest", "20", "burst", "0.25")
        self.assertEqual(self.order("/shutdown", "/idle", TARGET_FILE, "1"), (0, ""))
        _, burst = self.burns_ended(2, 90)
        fields = Path(f"/proc/{self.app.pid}/stat").read_text().rsplit(")", 1)[1].split()
        print(f"Oravix's own CPU at the burst: {(int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK'):.2f} s")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=60 + LEAD + 40)[0]
        after_burst = wall_time(call.time) - burst
        self.assertTrue(60 + LEAD - 1 <= after_burst <= 60 + LEAD + LIST_EVERY + 2 * SLACK,
                        f"requested {after_burst:.2f} s after the burst ended")


class TreeTestCase(WatchTestCase):
    def notes(self) -> list[tuple[str, float, int]]:
        """The fixtures' notes: (what, Unix s, pid)."""
        lines = self.log.read_text().splitlines() if self.log.exists() else []
        return [(w, int(ms) / 1000, int(pid)) for w, ms, pid in (line.split() for line in lines)]

    def wait_note(self, what: str, timeout: float, pid: int | None = None) -> tuple[str, float, int]:
        return self.s.wait_until(lambda: next((n for n in self.notes() if n[0] == what and pid in (None, n[2])), None),
                                 timeout, interval=0.25, what=f"the note {what!r}")

    def launch_job(self, *args: str, name: str = "job") -> harness.App:
        """launcher.exe with args; `WORKER` among them stands for worker.exe's path."""
        self.log = getattr(self, "log", None) or self.s.test_dir / "job.txt"
        worker = windows_path(harness.fixture_exe("worker.exe"))
        words = ["log", windows_path(self.log)] + [worker if a == "WORKER" else a for a in args]
        if "WORKER" in args:  # the worker writes to the same log
            at = words.index(worker)
            words[at + 1:at + 1] = ["log", windows_path(self.log)]
        return self.s.launch(harness.fixture_exe("launcher.exe"), *words, name=name)


    def folder_with_partial(self, name: str) -> Path:
        """A fresh folder of that name holding a partial download; the fixture's notes cleared."""
        self.log = self.s.test_dir / "job.txt"
        self.log.unlink(missing_ok=True)
        # Short, as a path sent between copies is at most 112 bytes.
        folder = Path(tempfile.mkdtemp(prefix="ovx")) / name
        self.addCleanup(shutil.rmtree, folder.parent, True)
        folder.mkdir()
        (folder / "film.mkv.part").write_bytes(b"x" * 1000)
        return folder

    def written_then_whole(self, folder: Path, shown: str) -> tuple[harness.RelayCall, float]:
        """The job writes into the watched folder for 15 s, then the partial file is renamed to the
        whole one, as a download's last step; nothing is requested until then. The request, and
        when the folder last changed."""
        self.launch_job("write", windows_path(folder), "50", "for", "15")
        written = self.wait_note("written", 40)
        (folder / "film.mkv.part").rename(folder / "film.mkv")
        renamed = time.time()
        self.assertGreater(renamed - written[1], -1)
        self.wait_line(rf"^ {shown} 已 0分\d+秒无变化/1分$", 10)
        self.assertEqual(len(self.app.relay_calls("ExitWindowsEx")), 0, "nothing while it was written or partial")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=60 + LEAD + 30)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        return call, renamed


class JobTree(TreeTestCase):
    reads_calls = ("ExitWindowsEx",)

    def test_a_launchers_worker_is_waited_for(self):
        """launcher.exe starts worker.exe and ends after 6 s, while Oravix is stopped; the
        worker works 45 s more. Watching the launcher alone would ask for the power action
        30 s after its end, while the worker still runs."""
        self.start()
        self.log = self.s.test_dir / "job.txt"
        self.log.unlink(missing_ok=True)
        self.launch_job("live", "6", "start", "WORKER", "live", "45")
        self.wait_note("started", 15)
        self.assertEqual(self.order("/shutdown", "/after", "launcher.exe"), (0, ""))
        # Oravix stopped (SIGSTOP) across the launcher's end, and continued 4 s later.
        os.kill(self.app.pid, signal.SIGSTOP)
        try:
            launcher_end = self.wait_note("end", 20)
            time.sleep(4)
        finally:
            os.kill(self.app.pid, signal.SIGCONT)
        # The name gives way to the count where the line would not show whole.
        self.wait_line(r"^ l\S* 已结束，还有 1 个子程序在运行$", 5)
        worker_end = self.wait_note("end", 60, pid=[n for n in self.notes() if n[0] == "begin"][-1][2])
        self.assertGreater(worker_end[1] - launcher_end[1], 35, "the worker outlives the launcher's end and the lead")
        self.assertEqual(len(self.app.relay_calls("ExitWindowsEx")), 0, "no request while the worker ran")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 15)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        after = wall_time(call.time) - worker_end[1]
        self.assertTrue(25 <= after <= 40, f"requested {after:.2f} s after the worker ended")


class TreeQuiet(TreeTestCase):
    reads_calls = ("ExitWindowsEx",)
    # The program reads the job's share of the CPU: others' load on the cores could move it.
    runs_alone = True

    def test_a_front_end_waiting_on_its_busy_child_is_not_quiet(self):
        """A front end with a window rests while its child burns a core for 12 s of its own time."""
        self.start()
        self.log = self.s.test_dir / "job.txt"
        self.log.unlink(missing_ok=True)
        self.launch_job("title", "Front end", "live", "600", "start", "WORKER", "burn", "12")
        self.wait_note("started", 15)
        self.assertEqual(self.order("/shutdown", "/idle", "launcher.exe", "1"), (0, ""))
        busy = self.wait_line(r"^ l\S* 占用 (\d+)%，已空闲 (0分0秒/1分|0:00/1:00)$", 15)
        share = int(re.search(r"占用 (\d+)%", busy).group(1))
        self.assertGreaterEqual(share, 40, f"the child's work seen: {busy!r}")
        burned = self.wait_note("burned", 90)
        self.assertEqual(len(self.app.relay_calls("ExitWindowsEx")), 0, "no request while the child burned")
        call = self.app.wait_relay_call("ExitWindowsEx", timeout=60 + LEAD + 30)[0]
        self.assertEqual(call.args[0], EWX_POWEROFF | EWX_FORCE)
        after = wall_time(call.time) - burned[1]
        self.assertTrue(60 + LEAD - 1 <= after <= 60 + LEAD + LIST_EVERY + 2 * SLACK,
                        f"requested {after:.2f} s after the burn")


class TwoOfAName(TreeTestCase):
    reads_calls = ("CreateWindowExW",)

    def pick(self, title: str) -> str:
        return self.pick_entry(rf"^launcher\.exe \(\d+\) {re.escape(title)}$")

    def test_two_programs_of_a_name_are_picked_by_their_entries(self):
        self.start()
        self.log = self.s.test_dir / "job.txt"
        self.log.unlink(missing_ok=True)
        first = self.launch_job("title", "Twin A", "live", "600", name="twin-a")
        self.s.wait_window("Oravix.JobTree", timeout=15)
        second = self.launch_job("title", "Twin B", "live", "600", name="twin-b")
        self.s.wait_until(lambda: len([n for n in self.notes() if n[0] == "begin"]) == 2, 15, what="both twins started")
        self.assertEqual(self.order("/shutdown", "/after", "launcher.exe"),
                         (1, "有 2 个 launcher.exe 正在运行，请用进程号（PID）选择其中一个"))
        self.open_mode_dialog()
        self.s.click_control(MODE_DIALOG, "完成单选框")
        self.s.click_control(MODE_DIALOG, "图形按钮1")
        self.s.wait_gone(MODE_DIALOG, 10)
        entry = self.pick("Twin B")
        pid_b = int(re.search(r"\((\d+)\)", entry).group(1))
        self.assertEqual(pid_b, [n[2] for n in self.notes() if n[0] == "begin"][1], "Twin B's own number")
        self.s.click_control(MAIN, "完成图形按钮")
        self.wait_line(r"^ 等待 launcher\.exe 结束$")
        first.kill()
        self.wait_note_gone(first)
        time.sleep(3)  # the watch reads its handles each second: a wrong pick would have opened the box
        self.assertFalse([c for c in self.app.relay_calls("CreateWindowExW") if BOX in c.args], "Twin A's end is not the job's")
        ended = harness.monotonic_raw()
        second.kill()
        self.s.wait_window(BOX, timeout=10)
        opened = [c for c in self.app.relay_calls("CreateWindowExW") if BOX in c.args][0]
        self.assertLess(opened.time - ended, 3.0, "the warning opens as Twin B's end is seen")

    def wait_note_gone(self, app: harness.App) -> None:
        self.s.wait_until(lambda: not app.running(), 10, what="the twin gone")


class FilesQuiet(TreeTestCase):
    reads_calls = ("ExitWindowsEx",)

    def test_a_folder_is_done_once_it_stops_changing_and_holds_no_partial_download(self):
        """/files on a folder: not done while it is gone, while a .part file is in it or
        while a fixture writes into it; the request a minute and the warning after the last change."""
        self.start()
        folder = self.folder_with_partial("下载")
        self.assertEqual(self.order("/shutdown", "/files", windows_path(folder), "1"), (0, ""))
        self.wait_line(r"^ 下载 中有未完成的下载$", 5)
        # Gone: told, never done; back with its partial file.
        shutil.rmtree(folder)
        self.wait_line(r"^ 找不到 下载$", 5)
        folder.mkdir()
        (folder / "film.mkv.part").write_bytes(b"x" * 1000)
        self.wait_line(r"^ 下载 中有未完成的下载$", 5)
        call, renamed = self.written_then_whole(folder, "下载")
        after = wall_time(call.time) - renamed
        self.assertTrue(60 + LEAD - 1 <= after <= 60 + LEAD + 2 * SLACK, f"requested {after:.2f} s after the last change")


class FilesOnThePage(TreeTestCase):
    reads_calls = ("ExitWindowsEx", "CreateWindowExW")

    def test_a_folder_typed_on_the_page_is_done_once_it_stops_changing(self):
        """文件不变 chosen on the page and its path typed: not done while a .part file is in the
        folder or a fixture writes into it; the warning a minute after the last change and the
        request half a minute after the warning. 浏览 opens the system's picker, Escape closes it."""
        self.start()
        folder = self.folder_with_partial("dl")
        self.choose_mode("完成单选框")
        self.s.wait_until(lambda: self.s.control(MAIN, "完成图形按钮")["visible"], 5, what="the page's 开始 shown")
        self.s.click_control(MAIN, "文件不变单选框")
        self.s.wait_until(lambda: self.s.control(MAIN, "文件路径编辑框")["enabled"]
                          and self.s.control(MAIN, "文件路径编辑框")["visible"], 5, what="the path field in the list's place")
        self.assertFalse(self.s.control(MAIN, "程序列表框")["visible"])
        self.assertEqual(self.s.control(MAIN, "程序结束单选框").get("checked"), 0)
        self.assertFalse(self.s.control(MAIN, "占用编辑框")["enabled"])
        self.type_into("文件路径编辑框", windows_path(folder))
        # The system's picker opens on 浏览 and Escape closes it, the focus back on 浏览.
        self.s.click_control(MAIN, "文件浏览按钮")
        picker = self.s.wait_until(lambda: [w for w in self.s.windows(all=True) if w["class"] == "#32770"
                                            and w["visible"] and w["pid"] == self.pid], 10, what="the folder picker")[0]
        self.s.screenshot("files-picker.png")
        self.s.key("Escape")
        self.s.wait_until(lambda: not [w for w in self.s.windows(all=True) if w["class"] == "#32770" and w["visible"]
                                       and w["pid"] == self.pid], 5, what="the picker closed")
        self.assertEqual(self.s.control(MAIN, "文件路径编辑框")["text"], windows_path(folder), "a cancel keeps the path")
        self.s.wait_until(lambda: ((self.s.probe("focus")[1]["focus"] or {}).get("name")) == "文件浏览按钮", 5,
                          what="the focus back on 浏览")
        self.s.click_control(MAIN, "空闲分钟编辑框")
        self.s.key("End")
        self.s.key("BackSpace")
        self.s.type("1")
        self.s.wait_until(lambda: self.s.control(MAIN, "空闲分钟编辑框")["text"] == "1", 5, what="one minute")
        self.s.click_control(MAIN, "完成图形按钮")
        self.wait_line(r"^ dl 中有未完成的下载$", 5)
        self.assertFalse(self.s.control(MAIN, "文件路径编辑框")["enabled"], "locked while armed")
        self.s.screenshot("files-armed.png")
        call, renamed = self.written_then_whole(folder, "dl")
        opened = [c for c in self.app.relay_calls("CreateWindowExW") if BOX in c.args][0]
        self.assertTrue(25 <= call.time - opened.time <= 40, f"requested {call.time - opened.time:.2f} s after the warning")
        after = wall_time(call.time) - renamed
        self.assertTrue(60 + LEAD - 1 <= after <= 60 + LEAD + 2 * SLACK, f"requested {after:.2f} s after the last change")
