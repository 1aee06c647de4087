"""The built oravix.exe itself: what it asks the loader for at start-up. The file
dialog, the sounds, the music and standby load their DLLs at first use, and the
pictures need no imaging library: none of them is in the import table. File
alignment equals section alignment, so Wine maps the image instead of copying it."""

import re
import shutil
import subprocess
import unittest

import harness

OBJDUMP = shutil.which("x86_64-w64-mingw32-objdump")
# comdlg32 brings the print stack (under Wine, libcups and its libraries), gdiplus
# the imaging stack; the others are loaded when their service is first used (oleacc, ole32 and
# oleaut32 when a screen reader first asks).
NOT_AT_START = {"comdlg32.dll", "gdiplus.dll", "winmm.dll", "powrprof.dll", "windowscodecs.dll", "ole32.dll",
                "oleaut32.dll", "winspool.drv", "shlwapi.dll", "oleacc.dll"}


@unittest.skipUnless(harness.exe_under_test() and OBJDUMP, "no oravix.exe (run_all.py --exe) or no mingw objdump")
class Image(unittest.TestCase):
    judges_time = False
    runs_alone = False  # no Wine: beside anything

    def test_imports_and_alignment(self):
        out = subprocess.run([OBJDUMP, "-p", harness.exe_under_test()], capture_output=True, text=True,
                             check=True).stdout
        dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
        self.assertIn("user32.dll", dlls)  # the table was read
        self.assertEqual(dlls & NOT_AT_START, set())
        file_align = re.search(r"^FileAlignment\s+([0-9a-fA-F]+)", out, re.M).group(1)
        section_align = re.search(r"^SectionAlignment\s+([0-9a-fA-F]+)", out, re.M).group(1)
        self.assertEqual(int(file_align, 16), int(section_align, 16))


if __name__ == "__main__":
    unittest.main()
