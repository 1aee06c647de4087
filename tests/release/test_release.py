#!/usr/bin/env python3
"""The release as a user gets it: scripts/release.sh run twice, in two separate folders,
must give the same bytes; the zip holds what it should; the exe carries the one version
of CMakeLists.txt; and under Wine the installer installs, the installed program starts,
and the uninstaller leaves nothing of Oravix behind. winget's and Scoop's manifests name this
build's files, hashes and version.

  python3 tests/release/test_release.py [--probe probe.exe] [--artifacts DIR] [--keep] [-k PATTERN]

The last line is "N passed, N failed"; screenshots of the installer's pages go to
DIR/<test id>/ (default build/release-artifacts).
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

import yaml

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402
from harness import E2ETestCase  # noqa: E402

UNINST_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Oravix"
NEXT = 1  # the id of NSIS's Next / Install / Finish button


def project_version() -> str:
    m = re.search(r"^project\(Oravix VERSION (\d+\.\d+\.\d+)\b", (REPO / "CMakeLists.txt").read_text(), re.M)
    assert m, "no project(Oravix VERSION x.y.z) in CMakeLists.txt"
    return m.group(1)


VERSION = project_version()
ZIP = f"oravix-{VERSION}-win64.zip"
SETUP = f"oravix-{VERSION}-setup.exe"
WINGET = f"winget/manifests/o/Oravix/Oravix/{VERSION}"
WINGET_FILES = [f"{WINGET}/Oravix.Oravix.installer.yaml", f"{WINGET}/Oravix.Oravix.locale.zh-CN.yaml",
                f"{WINGET}/Oravix.Oravix.yaml"]
SCOOP = "oravix.json"
OUTPUTS = sorted([ZIP, SETUP, "SHA256SUMS", SCOOP, *WINGET_FILES])


def outputs(dist: Path) -> list[str]:
    """Every file release.sh wrote, by its path under dist."""
    return sorted(str(p.relative_to(dist)) for p in dist.rglob("*") if p.is_file())


def link_arguments(data: bytes) -> str | None:
    """The arguments of a Shell Link (.lnk) file: its COMMAND_LINE_ARGUMENTS string, None without one."""
    header_size, flags = struct.unpack_from("<I16xI", data, 0)
    assert header_size == 0x4C, f"not a shell link: header size {header_size:#x}"
    has_id_list, has_link_info, is_unicode = flags & 0x1, flags & 0x2, flags & 0x80
    at = header_size
    if has_id_list:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if has_link_info:
        at += struct.unpack_from("<I", data, at)[0]
    # StringData in its order: name, relative path, working folder, arguments, icon place.
    for bit in (0x4, 0x8, 0x10, 0x20):
        if not flags & bit:
            if bit == 0x20:
                return None
            continue
        count = struct.unpack_from("<H", data, at)[0]
        size = count * (2 if is_unicode else 1)
        text = data[at + 2:at + 2 + size]
        at += 2 + size
        if bit == 0x20:
            # Wine's writer counts the terminating NUL too; Windows' does not.
            return text.decode("utf-16-le" if is_unicode else "latin-1").rstrip("\0")
    return None


def resources_rc(exe: Path) -> str:
    """The exe's resources as windres decompiles them."""
    return subprocess.run(["x86_64-w64-mingw32-windres", "-J", "coff", "-O", "rc", "-i", str(exe)],
                          capture_output=True, text=True, check=True).stdout


def rc_strings(rc: str) -> dict[str, str]:
    """VALUE "Name", "text" lines of the version resource, L"\\x..." escapes undone."""
    values = {}
    for name, wide, text in re.findall(r'VALUE "(\w+)", (L?)"((?:[^"\\]|\\.)*)"', rc):
        values[name] = re.sub(r"\\x([0-9a-f]{4})|\\([0-7]{3})",
                              lambda m: chr(int(m.group(1), 16)) if m.group(1) else chr(int(m.group(2), 8)), text)
    return values


class Build:
    """The two runs of release.sh, made once for every test here."""
    root: Path | None = None
    seconds: list[float] = []
    given: Path | None = None  # --dist: outputs of an earlier run, for the other tests
    epoch: int | None = None  # the SOURCE_DATE_EPOCH release.sh said it used

    @classmethod
    def dists(cls) -> tuple[Path, Path]:
        if cls.given is not None:
            return cls.given, cls.given
        if cls.root is None:
            cls.root = Path(tempfile.mkdtemp(prefix="oravix-release-test-"))
            for run in ("a", "b"):
                # Each run has its own TMPDIR: its copy of the tree and its build are folders of their own.
                tmp = cls.root / run / "tmp"
                tmp.mkdir(parents=True)
                t = time.monotonic()
                r = subprocess.run(["bash", str(REPO / "scripts" / "release.sh"), str(cls.root / run / "dist")],
                                   env={**os.environ, "TMPDIR": str(tmp)}, capture_output=True, text=True,
                                   timeout=1200)
                cls.seconds.append(time.monotonic() - t)
                if r.returncode != 0:
                    raise RuntimeError(f"release.sh ({run}) failed:\n{r.stdout[-3000:]}\n{r.stderr[-3000:]}")
                m = re.search(r"SOURCE_DATE_EPOCH=(\d+)\)", r.stdout)
                cls.epoch = int(m.group(1)) if m else cls.epoch
        return cls.root / "a" / "dist", cls.root / "b" / "dist"

    @classmethod
    def clean(cls) -> None:
        if cls.root is not None and not os.environ.get("ORAVIX_E2E_KEEP"):
            shutil.rmtree(cls.root, ignore_errors=True)


class ReleaseFiles(unittest.TestCase):
    def test_two_runs_in_two_folders_give_the_same_bytes(self):
        if Build.given is not None:
            self.skipTest("--dist: no second run to compare with")
        a, b = Build.dists()
        names = outputs(a)
        self.assertEqual(names, OUTPUTS)
        self.assertEqual(outputs(b), names)
        for name in names:
            with self.subTest(file=name):
                self.assertEqual((a / name).read_bytes(), (b / name).read_bytes(), f"{name} differs between runs")
        # The sums a user checks a download against.
        check = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=a, capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(sorted(re.findall(r"^[0-9a-f]{64}  (\S+)$", (a / "SHA256SUMS").read_text(), re.M)),
                         sorted([ZIP, SETUP]))

    def test_zip_and_version_resources(self):
        a, _ = Build.dists()
        with zipfile.ZipFile(a / ZIP) as z:
            infos = z.infolist()
            self.assertEqual([i.filename for i in infos], ["LICENSE.txt", "oravix.exe", "说明.txt"])
            guide = z.read("说明.txt")
            licence = z.read("LICENSE.txt")
            exe = Path(tempfile.mkdtemp(prefix="oravix-release-exe-")) / "oravix.exe"
            exe.write_bytes(z.read("oravix.exe"))
            self.addCleanup(shutil.rmtree, exe.parent, True)
            # Explorer reads the Chinese name only with the UTF-8 flag.
            self.assertTrue(infos[2].flag_bits & 0x800)
            self.assertEqual(len({i.date_time for i in infos}), 1)
        # Notepad-friendly: a byte-order mark and CRLF line ends.
        for name, text in (("说明.txt", guide), ("LICENSE.txt", licence)):
            with self.subTest(file=name):
                self.assertTrue(text.startswith(b"\xef\xbb\xbf"))
                self.assertNotIn(b"\n", text.replace(b"\r\n", b""))
        guide_text = guide.decode("utf-8-sig")
        for phrase in ("oravix.exe", "强制", "未保存", "卸载", "SHA256SUMS"):
            self.assertIn(phrase, guide_text)
        self.assertIn("MIT", licence.decode("utf-8-sig"))

        major, minor, patch = VERSION.split(".")
        rc = resources_rc(exe)
        self.assertIn(f"FILEVERSION {major}, {minor}, {patch}, 0", rc)
        self.assertIn(f"PRODUCTVERSION {major}, {minor}, {patch}, 0", rc)
        self.assertIn(f'version=""{VERSION}.0""', rc)  # the manifest's assemblyIdentity
        self.assertRegex(rc, r"\n1 14 /\* RT_GROUP_ICON \*/")
        values = rc_strings(rc)
        # The release's date: the commit's, or (a tree without git) what release.sh took.
        year = time.gmtime(Build.epoch or int(subprocess.run(["git", "log", "-1", "--format=%ct"], cwd=REPO,
                                                             capture_output=True, text=True).stdout
                                              or time.time())).tm_year
        self.assertEqual({k: values.get(k) for k in ("CompanyName", "ProductName", "FileVersion", "ProductVersion",
                                                     "OriginalFilename")},
                         {"CompanyName": "Oravix", "ProductName": "Oravix", "FileVersion": VERSION,
                          "ProductVersion": VERSION, "OriginalFilename": "oravix.exe"})
        self.assertIn("Oravix", values.get("FileDescription", ""))
        self.assertRegex(values.get("LegalCopyright", ""), rf"^Copyright © {year} Oravix 开发组$")
        setup_values = rc_strings(resources_rc(a / SETUP))
        self.assertEqual((setup_values.get("ProductVersion"), setup_values.get("CompanyName")), (VERSION, "Oravix"))

    def test_winget_and_scoop_manifests_name_this_build(self):
        a, _ = Build.dists()
        sums = {name: digest for digest, name in re.findall(r"^([0-9a-f]{64})  (\S+)$", (a / "SHA256SUMS").read_text(), re.M)}
        with zipfile.ZipFile(a / ZIP) as z:
            exe = Path(tempfile.mkdtemp(prefix="oravix-release-exe-")) / "oravix.exe"
            exe.write_bytes(z.read("oravix.exe"))
            self.addCleanup(shutil.rmtree, exe.parent, True)
        exe_version = rc_strings(resources_rc(exe))["ProductVersion"]
        year = time.gmtime(Build.epoch).tm_year if Build.epoch else None

        version, installer, locale = (yaml.safe_load((a / WINGET / f"Oravix.Oravix{part}.yaml").read_text(encoding="utf-8"))
                                      for part in ("", ".installer", ".locale.zh-CN"))
        for kind, m in (("version", version), ("installer", installer), ("defaultLocale", locale)):
            with self.subTest(manifest=kind):
                self.assertEqual((m["PackageIdentifier"], m["PackageVersion"], m["ManifestType"]),
                                 ("Oravix.Oravix", exe_version, kind))
                self.assertGreaterEqual(tuple(map(int, m["ManifestVersion"].split("."))), (1, 6, 0))
        self.assertEqual(version["DefaultLocale"], locale["PackageLocale"])
        self.assertEqual({k: installer.get(k) for k in ("InstallerType", "Scope", "InstallerSwitches", "ProductCode")},
                         {"InstallerType": "nullsoft", "Scope": "user",
                          "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S"},
                          "ProductCode": UNINST_KEY.rsplit("\\", 1)[1]})
        [only] = installer["Installers"]
        self.assertEqual(only["Architecture"], "x64")
        self.assertTrue(only["InstallerUrl"].endswith("/" + SETUP), only["InstallerUrl"])
        self.assertEqual(only["InstallerSha256"].lower(), sums[SETUP])
        if year:
            self.assertEqual(installer["ReleaseDate"].year, year)
        self.assertEqual((locale["Publisher"], locale["PackageName"], locale["License"]), ("Oravix", "Oravix", "MIT"))
        self.assertRegex(locale["ShortDescription"], r"[\u4e00-\u9fff]")

        scoop = json.loads((a / SCOOP).read_text(encoding="utf-8"))
        self.assertEqual({k: scoop.get(k) for k in ("version", "license", "hash", "bin", "shortcuts")},
                         {"version": exe_version, "license": "MIT", "hash": sums[ZIP], "bin": "oravix.exe",
                          "shortcuts": [["oravix.exe", "Oravix"]]})
        self.assertTrue(scoop["url"].endswith("/" + ZIP), scoop["url"])
        self.assertNotIn("persist", scoop)  # the program writes no files
        for key in ("description", "homepage"):
            self.assertTrue(scoop.get(key), key)

    def test_zip_unpacks_with_its_names(self):
        """What a user gets out of the zip: Info-ZIP's unzip and python's zipfile both write 说明.txt."""
        a, _ = Build.dists()
        names = ["LICENSE.txt", "oravix.exe", "说明.txt"]
        with zipfile.ZipFile(a / ZIP) as z:
            stored = {n: z.read(n) for n in names}
        unpackers = {
            "unzip": lambda zip_path, to: subprocess.run(["unzip", "-q", str(zip_path), "-d", str(to)],
                                                         env={**os.environ, "LC_ALL": "C.UTF-8"},
                                                         capture_output=True, text=True, check=True),
            "zipfile": lambda zip_path, to: zipfile.ZipFile(zip_path).extractall(to),
        }
        for tool, unpack in unpackers.items():
            with self.subTest(tool=tool):
                to = Path(tempfile.mkdtemp(prefix=f"oravix-release-{tool}-"))
                self.addCleanup(shutil.rmtree, to, True)
                unpack(a / ZIP, to)
                self.assertEqual(sorted(os.listdir(to)), names)
                for n in names:
                    self.assertEqual((to / n).read_bytes(), stored[n], n)


class Install(E2ETestCase):
    fresh_prefix = True

    # ---- where things are in the prefix

    def users(self) -> Path:
        return self.s.prefix / "drive_c" / "users"

    def install_dir(self) -> Path:
        found = list(self.users().glob("*/AppData/Local/Programs/Oravix"))
        self.assertEqual(len(found), 1, f"install folders: {found}")
        return found[0]

    def start_menu(self, startup: bool = False) -> list[Path]:
        """Oravix.lnk in the user's Start menu, or in its Startup folder (Wine spells it StartUp)."""
        where = "start menu/programs/startup" if startup else "start menu/programs"
        return [p for p in self.users().glob("*/AppData/Roaming/Microsoft/Windows/*/**/Oravix.lnk")
                if str(p.parent).lower().endswith(where)]

    def windows_path(self, p: Path) -> str:
        return "C:\\" + str(p.relative_to(self.s.prefix / "drive_c")).replace("/", "\\")

    def reg_query(self) -> tuple[int, dict[str, tuple[str, str]]]:
        app = self.s.launch("reg", "query", UNINST_KEY, name=f"reg-{time.monotonic_ns()}")
        rc = app.wait_for_exit(60)
        values = {m[0]: (m[1], m[2].strip()) for m in
                  re.findall(r"^\s+(\w+)\s+(REG_\w+)\s+(.*)$", app.stdout(), re.M)}
        return rc, values

    def installed(self, startup: bool) -> Path:
        """Checks the files, shortcuts and uninstall entry of an install; returns its folder."""
        home = self.install_dir()
        self.assertEqual(sorted(p.name for p in home.iterdir()),
                         sorted(["LICENSE.txt", "oravix.exe", "uninstall.exe", "说明.txt"]))
        with zipfile.ZipFile(self.dist / ZIP) as z:
            self.assertEqual((home / "oravix.exe").read_bytes(), z.read("oravix.exe"))
        self.assertEqual(len(self.start_menu()), 1)
        self.assertEqual(len(self.start_menu(startup=True)), 1 if startup else 0)
        rc, values = self.reg_query()
        self.assertEqual(rc, 0)
        win_home = self.windows_path(home)
        self.assertEqual({k: values.get(k, (None, None))[1] for k in
                          ("DisplayName", "DisplayVersion", "Publisher", "DisplayIcon", "UninstallString")},
                         {"DisplayName": "Oravix", "DisplayVersion": VERSION, "Publisher": "Oravix",
                          "DisplayIcon": win_home + "\\oravix.exe,0",
                          "UninstallString": f'"{win_home}\\uninstall.exe"'})
        kb = int(values["EstimatedSize"][1], 16)
        self.assertGreater(kb, (home / "oravix.exe").stat().st_size // 1024 - 1)
        return home

    def temp_entries(self) -> set[Path]:
        """Everything in the user's and Windows' temporary folders (Wine keeps the user's in his profile's Temp)."""
        roots = [*self.users().glob("*/AppData/Local/Temp"), *self.users().glob("*/Temp"),
                 self.s.prefix / "drive_c" / "windows" / "temp"]
        self.assertTrue(any(r.is_dir() for r in roots), f"no temporary folder among {roots}")
        return {p for root in roots for p in root.rglob("*")}

    def uninstall_and_find_nothing(self, home: Path) -> None:
        temp_before = self.temp_entries()
        app = self.s.launch(home / "uninstall.exe", "/S")
        self.assertEqual(app.wait_for_exit(120), 0)
        # Its own file and folder go once it has exited: wait for that.
        self.s.wait_until(lambda: not home.exists(), timeout=60, what="the install folder removed")
        self.s.wait_until(lambda: self.reg_query()[0] != 0, timeout=30, what="the uninstall key removed")
        self.assertEqual(self.start_menu() + self.start_menu(startup=True), [])
        left = [p for p in self.users().rglob("*") if "oravix" in p.name.lower()]
        self.assertEqual(left, [])
        self.assertFalse((home.parent).exists(), "Programs folder left empty")
        # Nor anything in %TEMP%: what helped remove the folder is gone too, once it has ended.
        try:
            self.s.wait_until(lambda: not (self.temp_entries() - temp_before), timeout=60,
                              what="nothing new in the temporary folders")
        except TimeoutError:
            self.fail(f"left in the temporary folders: {sorted(map(str, self.temp_entries() - temp_before))}")
        self.s.end_processes()  # the server writes the registry out
        for hive in ("user.reg", "system.reg"):
            # Keys and values naming Oravix, but for Wine's own record of the menu files
            # its menu builder made for the Start-menu shortcut (Software\Wine\MenuFiles).
            section, left = "", []
            for line in (self.s.prefix / hive).read_text(encoding="utf-8", errors="replace").splitlines():
                if line.startswith("["):
                    section = line.lower()
                if "oravix" in line.lower() and not section.startswith(r"[software\\wine\\"):
                    left.append(line)
            self.assertEqual(left, [], f"{hive} still names Oravix")

    def setUp(self):
        self.dist = Build.dists()[0]
        super().setUp()

    # ---- the tests

    def test_silent_install_start_and_uninstall(self):
        setup = self.s.launch(self.dist / SETUP, "/S")
        self.assertEqual(setup.wait_for_exit(120), 0)
        home = self.installed(startup=False)

        app = self.s.launch(home / "oravix.exe")
        self.s.wait_window("Oravix.MainWindow", app=app)
        self.s.screenshot("installed-main-window.png")
        temp_before = self.temp_entries()
        # While it runs, the uninstaller refuses and removes nothing, and says so in its exit
        # code, 2, as a script calls it and also with NSIS's _?= (stay in place).
        for extra in ([], ["_?=" + self.windows_path(home)]):
            with self.subTest(args=extra):
                refused = self.s.launch(home / "uninstall.exe", "/S", *extra)
                self.assertEqual(refused.wait_for_exit(120), 2)
                self.assertTrue((home / "oravix.exe").exists())
                self.assertEqual(self.reg_query()[0], 0)
                self.assertTrue(app.running())
                self.assertEqual(self.temp_entries() - temp_before, set())
        app.kill()
        self.s.wait_gone("Oravix.MainWindow")

        self.uninstall_and_find_nothing(home)

    def page(self, text: str, shot: str, timeout: float = 60) -> dict:
        """Waits for the installer's page that shows text; screenshots it; returns its tree."""
        def ready():
            tree = self.s.tree("#32770")
            return tree and any(text in n["text"] and n["visible"] for n in self.all_nodes(tree)) and tree
        self.s.wait_until(ready, timeout=timeout, interval=0.3, what=f"page with {text!r}")
        time.sleep(0.5)  # let the page finish painting
        self.s.screenshot(shot)
        tree = self.s.tree("#32770")
        self.nodes = self.all_nodes(tree)
        return tree

    @staticmethod
    def all_nodes(node: dict) -> list[dict]:
        return [node] + [n for c in node["children"] for n in Install.all_nodes(c)]

    def node(self, pred) -> dict:
        hits = [n for n in self.nodes if n["visible"] and pred(n)]
        self.assertTrue(hits, "no such control on the page")
        return hits[0]

    def press_next(self, caption: str) -> None:
        """Clicks Next (Install, Finish) once it shows caption: a page names it as it is shown."""
        def ready():
            tree = self.s.tree("#32770")
            buttons = [n for n in self.all_nodes(tree) if n["class"] == "Button" and n["id"] == NEXT
                       and n["visible"] and n["enabled"]] if tree else []
            return buttons and buttons[0]["text"] == caption and buttons[0]
        button = self.s.wait_until(ready, timeout=30, interval=0.3, what=f"the button {caption!r}")
        self.s.click(*self.s.center(button))

    def to_components(self) -> None:
        """Starts the installer and takes it past its welcome and its licence to the components."""
        self.s.launch(self.dist / SETUP)
        self.page("欢迎使用", "page1-welcome.png")
        self.press_next("下一步(&N) >")
        self.page("许可证协议", "page2-licence.png")
        self.press_next("我接受(&I)")
        self.page("选择组件", "page3-components.png")

    def test_installer_pages_with_the_startup_choice(self):
        self.to_components()
        # Its box is clear until chosen: the row under the program's, then Space.
        tree_view = self.node(lambda n: n["class"] == "SysTreeView32")
        x, y, w, h = tree_view["rect"]
        self.s.click(x + 60, y + 8)
        self.s.key("Down", "space")
        time.sleep(0.5)
        self.s.screenshot("page3-components-startup-chosen.png")
        self.press_next("下一步(&N) >")
        self.page("选择安装位置", "page4-folder.png")
        folder = self.node(lambda n: n["class"] == "Edit")
        self.assertTrue(folder["text"].endswith(r"\AppData\Local\Programs\Oravix"), folder["text"])
        self.press_next("安装(&I)")
        self.page("运行 Oravix", "page5-finish.png", timeout=120)
        run = self.node(lambda n: n["text"] == "运行 Oravix")
        self.assertEqual(run["checked"], 1)
        self.press_next("完成(&F)")
        # 运行 Oravix starts the installed program.
        self.s.wait_window("Oravix.MainWindow", timeout=60)
        self.s.wait_gone("#32770")
        home = self.installed(startup=True)
        # At logon only the icon: the Startup shortcut starts it hidden; the Start menu's shows it.
        self.assertEqual(link_arguments(self.start_menu(startup=True)[0].read_bytes()), "/hide")
        self.assertIn(link_arguments(self.start_menu()[0].read_bytes()), (None, ""))
        self.s.end_processes()

        self.uninstall_and_find_nothing(home)

    def test_uninstaller_pages(self):
        setup = self.s.launch(self.dist / SETUP, "/S")
        self.assertEqual(setup.wait_for_exit(120), 0)
        home = self.install_dir()
        uninstaller = self.s.launch(home / "uninstall.exe")
        self.page("卸载 Oravix", "uninstall1-welcome.png")
        self.assertIn(self.windows_path(home).lower(), " ".join(n["text"] for n in self.nodes).lower())
        # 取消 asks first; 否 goes back to the page.
        first = self.s.tree("#32770")
        self.s.click(*self.s.center(self.node(lambda n: n["class"] == "Button" and n["id"] == 2)))  # IDCANCEL
        self.s.wait_until(lambda: (t := self.s.tree("#32770")) and t["hwnd"] != first["hwnd"]
                          and any("确实要退出" in n["text"] for n in self.all_nodes(t)),
                          timeout=30, interval=0.3, what="the box asking to quit")
        self.page("确实要退出", "uninstall2-cancel-asked.png")
        self.s.click(*self.s.center(self.node(lambda n: n["class"] == "Button" and n["id"] == 7)))  # IDNO
        self.page("卸载 Oravix", "uninstall1-welcome-again.png")
        self.press_next("卸载(&U)")
        self.page("卸载已完成", "uninstall3-done.png", timeout=120)
        self.press_next("关闭(&L)")
        self.assertEqual(uninstaller.wait_for_exit(60), 0)
        self.s.wait_until(lambda: not home.exists(), timeout=60, what="the install folder removed")
        self.assertEqual(self.start_menu(), [])
        self.assertNotEqual(self.reg_query()[0], 0)

    def test_a_copy_started_while_the_pages_show_is_asked_to_quit_before_the_files(self):
        # A copy of the zip's program, started once the installer's own check at its start is past.
        loose = self.s.prefix / "drive_c" / "unpacked"
        loose.mkdir()
        with zipfile.ZipFile(self.dist / ZIP) as z:
            (loose / "oravix.exe").write_bytes(z.read("oravix.exe"))
        self.to_components()
        self.press_next("下一步(&N) >")
        self.page("选择安装位置", "page4-folder.png")
        app = self.s.launch(loose / "oravix.exe")
        self.s.wait_window("Oravix.MainWindow", app=app)
        self.press_next("安装(&I)")

        def retry_box(shot: str) -> dict:
            box = self.page("正在运行", shot)
            text = " ".join(n["text"] for n in self.nodes)
            self.assertIn("重试", text)
            self.assertIn("取消", text)
            return box
        first = retry_box("retry-box.png")
        self.assertEqual(self.install_dir_files(), [])
        # 重试 while it still runs asks again.
        self.s.click(*self.s.center(self.node(lambda n: n["class"] == "Button" and n["id"] == 4)))  # IDRETRY
        self.s.wait_until(lambda: (t := self.s.tree("#32770")) and t["hwnd"] != first["hwnd"]
                          and any("正在运行" in n["text"] for n in self.all_nodes(t)),
                          timeout=30, interval=0.3, what="the box asking again")
        retry_box("retry-box-again.png")
        app.kill()
        self.s.wait_gone("Oravix.MainWindow")
        self.s.click(*self.s.center(self.node(lambda n: n["class"] == "Button" and n["id"] == 4)))
        self.page("运行 Oravix", "page5-finish.png", timeout=120)
        self.installed(startup=False)

    def install_dir_files(self) -> list[str]:
        return sorted(p.name for p in self.users().glob("*/AppData/Local/Programs/Oravix/*"))


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--probe", help="probe.exe (built when missing)")
    ap.add_argument("--artifacts", default=str(REPO / "build" / "release-artifacts"), help="screenshots and logs")
    ap.add_argument("--keep", action="store_true", help="keep the builds and the Wine prefix")
    ap.add_argument("--dist", help="test these release outputs instead of running release.sh (no comparison)")
    ap.add_argument("-k", dest="patterns", action="append", help="only tests whose id contains this")
    args = ap.parse_args()

    if args.probe:
        probe = Path(args.probe)
    else:
        from run_all import build_probe
        probe = build_probe(REPO / "build" / "e2e-tools" / "probe.exe")
    os.environ["ORAVIX_E2E_PROBE"] = str(probe.resolve())
    os.environ["ORAVIX_E2E_ARTIFACTS"] = str(Path(args.artifacts).resolve())
    if args.keep:
        os.environ["ORAVIX_E2E_KEEP"] = "1"
    if args.dist:
        Build.given = Path(args.dist).resolve()
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    if args.patterns:
        loader.testNamePatterns = [f"*{p}*" for p in args.patterns]
    suite.addTests(loader.loadTestsFromTestCase(ReleaseFiles))
    suite.addTests(loader.loadTestsFromTestCase(Install))
    t0 = time.monotonic()
    try:
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        harness.close_shared_session()
        Build.clean()
    print("release.sh runs: " + ", ".join(f"{s:.0f} s" for s in Build.seconds)
          + f"; release tests total: {time.monotonic() - t0:.0f} s; artifacts in {args.artifacts}")
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed, {len(result.skipped)} skipped")
    return 1 if failed or result.testsRun == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
