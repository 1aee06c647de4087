"""The notification-area icon's identity: a start with /hide (the Startup shortcut's command)
shows only the icon, added under the program's one GUID; a copy of the program in another
folder, which Windows refuses that GUID, goes by its window's id and works all the same.

Wine's tray keeps icons by window and id and never refuses a GUID, and the relay trace shows
only the pointer to the NOTIFYICONDATAW: a stand-in notification area (fixtures/tray_shell.cpp)
in front of Wine's reads each call's flags and GUID and refuses a GUID to a second file, as
Windows does, before handing the call on to Wine's."""

from __future__ import annotations

import re
import shutil
import unittest
from pathlib import Path

import harness
from harness import NIM_ADD, NIM_DELETE, NIM_MODIFY, NIM_SETVERSION
from program import MAIN
from test_tray import TrayTestCase

NIF_GUID = 0x20
ICON_GUID = "{D525B044-2809-4678-8D6B-BC08F02950F2}"
_CALL = re.compile(r"^call msg=(\d+) id=(\d+) flags=0x([0-9a-f]+) guid=(\S+) file=(.*) answer=(\d+)$", re.M)


def tray_shell() -> Path:
    return harness.fixture_exe("tray_shell.exe")


@unittest.skipUnless(harness.exe_under_test(), "no oravix.exe (run_all.py --exe)")
class IconIdentity(TrayTestCase):
    judges_time = False  # may run beside other tests (run_all.py --jobs)
    reads_calls = ("Shell_NotifyIconW",)

    def shell_calls(self, exe: Path) -> list[tuple[int, int, str, int]]:
        """The calls the stand-in saw from one program file: (message, flags, GUID, answer)."""
        file = ("Z:" + str(exe).replace("/", "\\")).lower()
        return [(int(m[1]), int(m[3], 16), m[4], int(m[6])) for m in _CALL.finditer(self.shell.stdout())
                if m[5].strip().lower() == file]

    def start_hidden(self, exe: Path, name: str) -> harness.App:
        self.app = self.s.launch(exe, "/hide", relay=True, name=name)
        self.s.wait_until(lambda: self.icon_calls(NIM_SETVERSION), 60, what="icon added and its version set")
        return self.app

    def only_the_icon(self) -> None:
        main = self.s.wait_until(lambda: self.s.tree(MAIN), 30, what="the main window made")
        self.assertFalse(main["visible"])
        shown = [w for w in self.s.windows() if w["pid"] == main["pid"] and w["visible"]]
        self.assertEqual(shown, [])

    def use_and_quit(self) -> None:
        """The display's settings change and the taskbar restarts; then a left click brings the
        window, and 退出程序 in the icon's menu ends the program."""
        modified = len(self.icon_calls(NIM_MODIFY))
        change = self.s.launch(tray_shell(), "settingchange", name=f"settingchange-{modified}")
        self.assertEqual(change.wait_for_exit(30), 0)
        self.s.wait_until(lambda: len(self.icon_calls(NIM_MODIFY)) > modified, 10, what="icon redrawn")
        versions = len(self.icon_calls(NIM_SETVERSION))
        self.s.probe("broadcast", "TaskbarCreated")
        self.s.wait_until(lambda: len(self.icon_calls(NIM_SETVERSION)) > versions, 10, what="icon added again")
        self.s.click_tray_icon(0)
        self.wait_main_at(50, 50)
        self.hide_main()
        self.choose("(&E).退出程序")
        self.assertEqual(self.app.wait_for_exit(15), 0)

    def test_the_icon_goes_by_its_guid_and_a_copy_elsewhere_by_its_id(self):
        self.shell = self.s.launch(tray_shell(), name="tray_shell")
        self.addCleanup(self.shell.kill)
        self.s.wait_until(lambda: "ready=" in self.shell.stdout(), 30, what="the stand-in tray")
        self.assertIn("ready=1 wine=1", self.shell.stdout(), "shell32 would not find the stand-in first")

        installed = Path(harness.exe_under_test()).resolve()
        self.start_hidden(installed, "oravix")
        self.only_the_icon()
        calls = self.shell_calls(installed)
        # Every call names the GUID, and the shell took each.
        self.assertEqual([(m, f & NIF_GUID, g, a) for m, f, g, a in calls],
                         [(NIM_ADD, NIF_GUID, ICON_GUID, 1), (NIM_SETVERSION, NIF_GUID, ICON_GUID, 1)])
        self.use_and_quit()
        # Added again (Wine's tray still had it: updated), and removed, all under the GUID.
        calls = self.shell_calls(installed)
        self.assertEqual({(f & NIF_GUID, g) for m, f, g, a in calls}, {(NIF_GUID, ICON_GUID)})
        self.assertEqual([(m, a) for m, f, g, a in calls[2:]],
                         [(NIM_MODIFY, 1), (NIM_ADD, 0), (NIM_MODIFY, 1), (NIM_SETVERSION, 1), (NIM_DELETE, 1)])

        # The same program unpacked elsewhere: the GUID is the first file's.
        other_dir = Path(self.s.tmp) / "unpacked elsewhere"
        other_dir.mkdir(exist_ok=True)
        other = other_dir / "oravix.exe"
        shutil.copy2(installed, other)
        self.start_hidden(other, "oravix-elsewhere")
        self.only_the_icon()
        tried = [(m, bool(f & NIF_GUID), a) for m, f, g, a in self.shell_calls(other)]
        self.assertEqual(tried, [(NIM_ADD, True, 0), (NIM_MODIFY, True, 0), (NIM_ADD, False, 1),
                                 (NIM_SETVERSION, False, 1)])
        self.assertEqual([c.retval for c in self.icon_calls(NIM_ADD)], [0, 1])
        self.use_and_quit()
        # Its later calls, the taskbar's restart too, all under the id it took: no GUID tried again.
        later = [(m, bool(f & NIF_GUID), a) for m, f, g, a in self.shell_calls(other)[len(tried):]]
        self.assertEqual(later, [(NIM_MODIFY, False, 1), (NIM_ADD, False, 0), (NIM_MODIFY, False, 1),
                                 (NIM_SETVERSION, False, 1), (NIM_DELETE, False, 1)])
