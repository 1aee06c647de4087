"""End-to-end harness: Oravix under Wine on a private Xvfb display.

A WineSession owns one Xvfb server, one private Wine prefix and the Wine
processes started in it. Tests drive the program with real X input (xdotool),
read its windows through probe.exe (JSON from inside the prefix) and look at
pixels in screenshots. Power requests are observed in a relay trace: inside
Wine, ExitWindowsEx ends only this prefix's session.

Stdlib only. Everything the session starts is ended by PID or by
`wineserver -k` with this session's own WINEPREFIX.
"""

from __future__ import annotations

import atexit
import ctypes
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from dataclasses import dataclass
from pathlib import Path
import sys

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from wine_prefix import font_lines, reg_str as _reg_str, write_reg as _reg_file  # noqa: E402

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent

WINE = os.environ.get("ORAVIX_WINE") or shutil.which("wine64") or "/usr/lib/wine/wine64"
WINESERVER = os.environ.get("ORAVIX_WINESERVER") or shutil.which("wineserver") or "/usr/lib/wine/wineserver"
# /usr/local/bin/convert on the dev machines is not ImageMagick: name the real tools.
IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"

LOCALE = "zh_CN.UTF-8"
SCREEN = (1024, 768)

# The calls a test may read from the relay trace, by name. Power requests; SetTimer and KillTimer
# show when a countdown was armed, paused and continued; mciSendStringW the music, PlaySoundW the
# cues; the notification-area icon's adds (0), changes (1) and removals (2); UpdateWindow's return,
# a window built and first painted; BeginPaint, a repaint; CreateWindowExW, each window and control
# made; LockWorkStation, SendMessageW (SC_MONITORPOWER turns the display off) and
# GetPwrCapabilities, the further power actions and what the machine can. A program started with relay traces only those its test names (reads_calls), as each
# traced call costs the loaded machine a line; +relay also logs every window procedure call, so a
# start whose test reads no call is not traced at all.
RELAY_FUNCS = {name.split(".")[1]: name for name in (
    "user32.ExitWindowsEx", "powrprof.SetSuspendState", "user32.SetTimer", "user32.KillTimer",
    "winmm.mciSendStringW", "winmm.PlaySoundW", "shell32.Shell_NotifyIconW", "user32.UpdateWindow",
    "user32.SetWindowTextW", "user32.BeginPaint", "user32.CreateWindowExW", "kernel32.SetThreadExecutionState",
    "user32.LockWorkStation", "user32.SendMessageW", "powrprof.GetPwrCapabilities", "user32.DestroyWindow")}
RELAY_INCLUDE = ";".join(RELAY_FUNCS.values())  # the prefix's own, for a run by hand with +relay
NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETVERSION = 0, 1, 2, 4
RELAY_DEBUG = "-all,+timestamp,+relay"
# The helpers' own runs: Wine's errors only, so a run that fails says why if Wine knows.
WINE_ERRORS = "-all,err+all"

# How a process ends when a forced power request ends Wine's session: terminated with code 0,
# or, on a busy machine, killed outright by the server as it goes down.
ENDED_BY_SESSION = (0, -9)

EWX_LOGOFF, EWX_SHUTDOWN, EWX_REBOOT, EWX_FORCE, EWX_POWEROFF, EWX_FORCEIFHUNG = 0x0, 0x1, 0x2, 0x4, 0x8, 0x10
# SetThreadExecutionState's flags: the program keeps the system awake while something is armed.
ES_SYSTEM_REQUIRED, ES_CONTINUOUS = 0x1, 0x80000000
SHTDN_REASON_FLAG_PLANNED = 0x80000000


def monotonic_raw() -> float:
    """The clock of Wine's +timestamp (CLOCK_MONOTONIC_RAW, seconds)."""
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW)


def artifacts_root() -> Path:
    root = Path(os.environ.get("ORAVIX_E2E_ARTIFACTS") or REPO / "build" / "e2e-artifacts")
    root.mkdir(parents=True, exist_ok=True)
    return root


def _cache_root() -> Path:
    root = Path(os.environ.get("ORAVIX_E2E_CACHE") or Path.home() / ".cache" / "oravix-e2e")
    root.mkdir(parents=True, exist_ok=True)
    return root


def _locale_path() -> str | None:
    """LOCPATH for Wine when the system lacks the zh_CN.UTF-8 locale.

    Wine takes its code page and user locale from the C library's locale; if
    glibc cannot load LANG, Wine silently runs as en-US with code page 1252.
    """
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    if "zh_cn.utf8" in have:
        return None
    root = _cache_root() / "locale"
    target = root / LOCALE
    if not (target / "LC_CTYPE").exists():
        tmp = Path(tempfile.mkdtemp(dir=_cache_root()))
        subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(tmp / LOCALE)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not (tmp / LOCALE / "LC_CTYPE").exists():
            raise RuntimeError("localedef could not build zh_CN.UTF-8 (is the 'locales' package installed?)")
        root.mkdir(exist_ok=True)
        try:
            (tmp / LOCALE).rename(target)
        except OSError:
            pass  # a parallel run got there first
        shutil.rmtree(tmp, ignore_errors=True)
    return str(root)


def _die_with_parent() -> None:
    # If the test runner is killed outright, what it started goes too (Linux prctl).
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _remove_stale_sessions() -> None:
    """Prefixes left by runs that were killed before they could clean up."""
    for d in Path(tempfile.gettempdir()).glob("oravix-e2e-*"):
        try:
            pid = int((d / "owner.pid").read_text())
            os.kill(pid, 0)
        except ProcessLookupError:
            shutil.rmtree(d, ignore_errors=True)
        except (OSError, ValueError):
            pass  # another user's, or just being created


# ---------------------------------------------------------------- relay trace

# 423.748:0024:Call user32.ExitWindowsEx(0000000c,80000000) ret=14000180f
# 51.204:0024:Call winmm.mciSendStringW(L"open \"C:\\tune.wav\" alias music",00000000,00000000,00000000) ret=1400033f0
_CALL = re.compile(r"^(?:(\d+\.\d+):)?([0-9a-f]{4}):Call ([\w.]+)\.(\w+)\((.*)\) ret=([0-9a-f]+)$")
_ARG = re.compile(r'L?"((?:[^"\\]|\\.)*)"|([0-9a-f]+)')
# 423.755:0024:Ret  user32.ExitWindowsEx() retval=00000001 ret=14000180f
_RET = re.compile(r"^(?:(\d+\.\d+):)?([0-9a-f]{4}):Ret  ([\w.]+)\.(\w+)\(\) retval=([0-9a-f]+) ret=([0-9a-f]+)")


@dataclass
class RelayCall:
    module: str
    func: str
    args: list[int | str]
    thread: str
    time: float | None  # Wine timestamp: compare with monotonic_raw()
    retval: int | None = None
    ret_time: float | None = None
    line: str = ""


class RelayParser:
    """Reads a +relay trace as it grows: each feed() takes the complete lines not seen yet."""

    def __init__(self) -> None:
        self.calls: list[RelayCall] = []
        self._open: dict[tuple[str, str], list[RelayCall]] = {}

    def feed(self, text: str) -> None:
        for line in text.splitlines():
            m = _CALL.match(line)
            if m:
                ts, thread, module, name, args, _ = m.groups()
                # Numbers as ints; strings (L"...") as their text, escapes undone.
                values = [int(num, 16) if num else re.sub(r"\\(.)", r"\1", text) for text, num in _ARG.findall(args)]
                call = RelayCall(module, name, values, thread, float(ts) if ts else None, line=line)
                self.calls.append(call)
                self._open.setdefault((thread, name), []).append(call)
                continue
            m = _RET.match(line)
            if m:
                ts, thread, module, name, retval, _ = m.groups()
                pending = self._open.get((thread, name))
                if pending:
                    call = pending.pop()
                    call.retval = int(retval, 16)
                    call.ret_time = float(ts) if ts else None

    def select(self, func: str | None = None) -> list[RelayCall]:
        return [c for c in self.calls if func is None or c.func == func or f"{c.module}.{c.func}" == func]


def parse_relay(text: str, func: str | None = None) -> list[RelayCall]:
    """Calls in a +relay trace (only top-level API calls, not window procs)."""
    parser = RelayParser()
    parser.feed(text)
    return parser.select(func)


# ---------------------------------------------------------------- screenshots

def overlap(a, b) -> tuple[int, int, int, int]:
    """The part two rectangles (x, y, w, h) share; an error if none."""
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    if x1 <= x0 or y1 <= y0:
        raise ValueError(f"{tuple(a)} and {tuple(b)} do not overlap")
    return x0, y0, x1 - x0, y1 - y0


def middle(rect) -> tuple[int, int]:
    x, y, w, h = rect
    return x + w // 2, y + h // 2


class Image:
    """An RGB screenshot; x, y are screen coordinates when it is a region."""

    def __init__(self, width: int, height: int, data: bytes, origin: tuple[int, int] = (0, 0)):
        self.width, self.height, self.data, self.origin = width, height, data, origin

    @classmethod
    def from_ppm(cls, raw: bytes, origin=(0, 0)) -> "Image":
        tokens, pos = [], 0
        while len(tokens) < 4:  # magic, width, height, maxval; '#' comments allowed
            while raw[pos:pos + 1].isspace():
                pos += 1
            if raw[pos:pos + 1] == b"#":
                pos = raw.index(b"\n", pos) + 1
                continue
            end = pos
            while not raw[end:end + 1].isspace():
                end += 1
            tokens.append(raw[pos:end])
            pos = end
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise ValueError("expected an 8-bit binary PPM")
        w, h = int(tokens[1]), int(tokens[2])
        return cls(w, h, raw[pos + 1:pos + 1 + w * h * 3], origin)

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        px, py = x - self.origin[0], y - self.origin[1]
        if not (0 <= px < self.width and 0 <= py < self.height):
            raise IndexError(f"({x},{y}) is outside the image at {self.origin} {self.width}x{self.height}")
        i = (py * self.width + px) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def count(self, predicate, rect=None) -> int:
        """How many pixels in rect (screen x, y, w, h; default all) satisfy predicate((r, g, b))."""
        x0, y0, w, h = rect or (*self.origin, self.width, self.height)
        return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if predicate(self.pixel(x, y)))


# ---------------------------------------------------------------- processes

class App:
    """One Wine process started by the session; pid is the Unix PID of that Windows process."""

    def __init__(self, session: "WineSession", proc: subprocess.Popen, exe: str, out: Path, err: Path,
                 traced: frozenset[str] = frozenset()):
        self.session, self.proc, self.exe, self.out_path, self.err_path = session, proc, exe, out, err
        self.traced = traced  # the calls its relay trace holds
        self.relay = bool(traced)
        self.started = monotonic_raw()
        self.exited_at: float | None = None
        self._relay = RelayParser()
        self._relay_read = 0  # bytes of the trace parsed so far, up to a line's end

    @property
    def pid(self) -> int:
        return self.proc.pid

    def running(self) -> bool:
        if self.proc.poll() is None:
            return True
        if self.exited_at is None:
            self.exited_at = monotonic_raw()
        return False

    def wait_for_exit(self, timeout: float = 30, what: str = "") -> int:
        """The Windows exit code (only its low 8 bits survive the Unix exit status); what: why it should end."""
        deadline = time.monotonic() + timeout
        while self.running():
            if time.monotonic() > deadline:
                raise TimeoutError(f"{Path(self.exe).name} still running after {timeout} s"
                                   + (f" (waited for it to end: {what})" if what else ""))
            time.sleep(0.05)
        return self.proc.returncode

    def kill(self) -> None:
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)

    def stdout(self) -> str:
        return self.out_path.read_text(errors="replace")

    def stderr(self) -> str:
        return self.err_path.read_text(errors="replace")

    def relay_calls(self, func: str | None = None) -> list[RelayCall]:
        if not self.relay:
            raise RuntimeError("launch(..., relay=True) to trace calls")
        if func is not None and func.split(".")[-1] not in self.traced:
            # An untraced call would read as never made: name it where the test reads it.
            raise RuntimeError(f"{func} is not traced: name it in reads_calls on the class or @reads on the test "
                               f"(traced: {sorted(self.traced)})")
        # The trace only grows (and grows large): only its new complete lines are parsed.
        with open(self.err_path, "rb") as f:
            f.seek(self._relay_read)
            new = f.read()
        end = new.rfind(b"\n") + 1
        if end:
            self._relay.feed(new[:end].decode("utf-8", errors="replace"))
            self._relay_read += end
        return self._relay.select(func)

    def wait_relay_call(self, func: str, timeout: float = 10, count: int = 1, what: str = "") -> list[RelayCall]:
        """Waits until func has been called count times (what: the moment that call marks); returns the calls."""
        deadline = time.monotonic() + timeout
        while True:
            calls = self.relay_calls(func)
            if len(calls) >= count:
                return calls
            if time.monotonic() > deadline:
                raise TimeoutError(f"{func} called {len(calls)} times, expected {count}, within {timeout} s"
                                   + (f": {what}" if what else ""))
            time.sleep(0.05)


class ProbeError(RuntimeError):
    pass


class WineSession:
    """Xvfb + private Wine prefix + the processes started in it.

    The prefix is booted once (10-15 s) as a template; tests run in a copy of it.
    fresh_prefix=True gives each begin_test() a new copy (0.5-4 s) instead of
    reusing one prefix with fresh processes.
    """

    def __init__(self, probe: str | Path | None = None, *, fresh_prefix: bool = False, keep: bool = False,
                 debug: str | None = None):
        probe = probe or os.environ.get("ORAVIX_E2E_PROBE")
        if not probe:
            raise RuntimeError("no probe.exe: pass probe= or set ORAVIX_E2E_PROBE")
        self.probe_exe = str(Path(probe).resolve())
        self.fresh_prefix = fresh_prefix
        self.keep = keep
        self.debug = debug or os.environ.get("ORAVIX_E2E_WINEDEBUG") or "-all"
        self.tmp: Path | None = None
        self.display: str | None = None
        self.xvfb: subprocess.Popen | None = None
        self.prefix: Path | None = None
        self.template: Path | None = None
        self.locpath: str | None = None
        self.apps: list[App] = []
        self.server_up = False
        self.holder: subprocess.Popen | None = None
        self.clipboard: subprocess.Popen | None = None
        self.prefix_own = False  # the current prefix was a test's own
        self.test_dir: Path | None = None
        self.timings: dict[str, float] = {}
        self.probe_calls = 0
        self.restarts: list[str] = []  # why a test's end or start ended the whole session
        self._serve_buffer = b""
        self._rest = None
        self._n = 0
        self.test_calls: tuple[str, ...] = ()  # the calls the current test reads (reads_calls)
        self._relay_set: tuple[Path, str] | None = None  # the RelayInclude last set, in which prefix

    # ---- lifetime

    def __enter__(self) -> "WineSession":
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def start(self) -> None:
        _remove_stale_sessions()
        self.tmp = Path(tempfile.mkdtemp(prefix="oravix-e2e-"))
        (self.tmp / "owner.pid").write_text(str(os.getpid()))
        self.logs = self.tmp / "logs"
        self.logs.mkdir()
        (self.tmp / "home").mkdir()
        self.locpath = _locale_path()
        self._start_xvfb()
        t = time.monotonic()
        self.template = self.tmp / "template"
        self.prefix = self.template
        self._boot_prefix()
        self.timings["prefix_boot"] = time.monotonic() - t
        self._new_prefix()

    def _new_prefix(self) -> None:
        """A copy of the booted template, so tests never change the template."""
        self._n += 1
        self.prefix = self.tmp / f"prefix{self._n}"
        t = time.monotonic()
        subprocess.run(["cp", "-a", str(self.template), str(self.prefix)], check=True)
        self.timings["prefix_copy"] = time.monotonic() - t

    def close(self) -> None:
        if self.prefix is not None:
            self.end_processes()
        if self.xvfb is not None:
            if self.xvfb.poll() is None:
                self.xvfb.terminate()
                try:
                    self.xvfb.wait(10)
                except subprocess.TimeoutExpired:
                    self.xvfb.kill()
                    self.xvfb.wait(5)
            self.xvfb = None
        if self.tmp is not None and not self.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def _start_xvfb(self) -> None:
        # -displayfd: the server picks a free display number and writes it once it accepts
        # clients. A file, not a pipe: Xvfb writes it again later and dies if nobody reads.
        numfile = self.logs / "xvfb.display"
        log = open(self.logs / "xvfb.log", "wb")
        fd = os.open(numfile, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp",
                 "-noreset"], pass_fds=(fd,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                preexec_fn=_die_with_parent)
        finally:
            os.close(fd)
            log.close()
        deadline = time.monotonic() + 30
        while not numfile.read_text().endswith("\n"):
            if self.xvfb.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"Xvfb failed: {(self.logs / 'xvfb.log').read_text(errors='replace')[-500:]}")
            time.sleep(0.02)
        self.display = ":" + numfile.read_text().split()[0]

    def env(self, debug: str | None = None) -> dict[str, str]:
        e = {k: v for k, v in os.environ.items()
             if not k.startswith(("LC_", "XDG_", "WINE")) and k not in ("LANGUAGE", "LOCPATH")}
        # A private HOME: wineboot links Desktop, Documents etc. in the prefix to HOME.
        e.update(HOME=str(self.tmp / "home"), WINEPREFIX=str(self.prefix), DISPLAY=self.display, LANG=LOCALE,
                 WINEDEBUG=debug or self.debug, WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64")
        if self.locpath:
            e["LOCPATH"] = self.locpath
        return e

    def x_env(self) -> dict[str, str]:
        return {**os.environ, "DISPLAY": self.display}

    def _run_wine(self, args: list[str], name: str, timeout: float) -> int:
        with open(self.logs / f"{name}.out", "wb") as out, open(self.logs / f"{name}.err", "wb") as err:
            return subprocess.run([WINE, *args], stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=self.env(),
                                  cwd=self.tmp, timeout=timeout).returncode

    def _ensure_server(self) -> None:
        # Wine's background services inherit the standard handles of whatever starts the
        # server; start it on its own with /dev/null so they never hold a test's files.
        # It outlives its last process by 30 s only, so a killed run leaves nothing behind.
        if not self.server_up:
            subprocess.run([WINESERVER, "-p30"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=self.env(), timeout=30)
            self.server_up = True

    def _ensure_desktop(self) -> None:
        """Server, desktop and services up, held up by an idle process for as long as the session
        keeps them: the probe's server (probe serve), which also answers the probe's questions."""
        if self.holder is not None and self.holder.poll() is None:
            return
        self._rest = None
        self._relay_set = None  # a server started anew may hold the prefix's saved value
        for attempt in range(2):
            self._ensure_server()
            err = open(self.logs / "serve.err", "ab")
            try:
                self.holder = subprocess.Popen([WINE, self.probe_exe, "serve"], stdin=subprocess.PIPE,
                                               stdout=subprocess.PIPE, stderr=err, env=self.env(WINE_ERRORS),
                                               cwd=self.tmp, preexec_fn=_die_with_parent)
            finally:
                err.close()
            self._serve_buffer = b""
            text = self._serve_read(b"\n", 60)
            if "ready" in text:
                self._rest = self._settled_rest()
                return
            rc = self.holder.poll()
            if text or rc in (None, 0) or attempt:
                break
            print(f"probe serve: Wine gave rc {rc} and no output "
                  f"({(self.logs / 'serve.err').read_text(errors='replace')[-300:]!r}); running it again", file=sys.stderr)
            self.server_up = False
        raise RuntimeError(f"Wine desktop did not come up (probe serve: {self.holder.poll()}): "
                           f"{(self.logs / 'serve.err').read_text(errors='replace')[-500:]!r}")

    def _settled_rest(self) -> dict:
        """The state at rest once the desktop's services have all come up (none new for a while)."""
        state = self._rest_state()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            time.sleep(0.3)
            now = self._rest_state()
            if now == state:
                break
            state = now
        return state

    def _serve_read(self, until: bytes, timeout: float) -> str:
        """The probe server's output up to and including until; what came if it ended first.
        Raises TimeoutExpired (the server killed) if nothing ends it within timeout."""
        proc = self.holder
        fd = proc.stdout.fileno()
        deadline = time.monotonic() + timeout
        while until not in self._serve_buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                proc.kill()
                proc.wait()
                raise subprocess.TimeoutExpired(["probe", "serve"], timeout)
            ready, _, _ = select.select([fd], [], [], min(left, 1.0))
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    proc.wait(10)
                    break
                self._serve_buffer += chunk
        cut = self._serve_buffer.find(until)
        if cut < 0:
            text, self._serve_buffer = self._serve_buffer, b""
        else:
            text, self._serve_buffer = self._serve_buffer[:cut + len(until)], self._serve_buffer[cut + len(until):]
        return text.decode("utf-8")

    def _probe_served(self, args: list[str], timeout: float) -> tuple[int, str]:
        """One question to the probe's server. The rule of the one-shot run holds: a server that
        Wine ended with no answer at all is said on stderr and the question asked once more, of a
        new server, with the wineserver checked anew."""
        line = " ".join("x" + a.encode("utf-8").hex() for a in args) + "\n"
        for attempt in range(2):
            self._ensure_desktop()
            try:
                self.holder.stdin.write(line.encode("ascii"))
                self.holder.stdin.flush()
            except (BrokenPipeError, OSError):
                pass  # it has ended: read what it said
            text = self._serve_read(b"\n#end ", timeout)
            if text.endswith("\n#end "):
                rc = int(self._serve_read(b"\n", 10).strip())
                return rc, text[:-len("\n#end ")]
            rc = self.holder.poll()
            if text or attempt:
                return (rc if rc is not None else -1), text
            print(f"probe {' '.join(args)}: Wine ended the probe's server (rc {rc}) with no answer "
                  f"({(self.logs / 'serve.err').read_text(errors='replace')[-300:]!r}); asking again", file=sys.stderr)
            self.holder = None
            self.server_up = False
        raise AssertionError("unreachable")

    def _run_probe_exe(self, name: str, args: list[str], before, until: bytes | None = None,
                       timeout: float = 60) -> tuple[subprocess.Popen, str]:
        """Calls before, then runs probe.exe with args, its streams in name.out and name.err under
        logs. Returns the process and its output once it has ended or, given until, once its
        output holds that (or after timeout, still running).

        Every path of the probe prints before it ends. A run that failed having printed nothing
        is Wine ending it at its start (seen rarely, loaded or not): it is said on stderr and
        tried once more, with the server checked anew.
        """
        out, err = self.logs / f"{name}.out", self.logs / f"{name}.err"
        for attempt in range(2):
            before()
            with open(out, "wb") as fo, open(err, "wb") as fe:
                proc = subprocess.Popen([WINE, self.probe_exe, *args], stdin=subprocess.DEVNULL, stdout=fo,
                                        stderr=fe, env=self.env(WINE_ERRORS), cwd=self.tmp,
                                        preexec_fn=_die_with_parent)
            if until is None:
                try:
                    proc.wait(timeout)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
                    raise
            else:
                deadline = time.monotonic() + timeout
                while until not in out.read_bytes() and proc.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.05)
            text = out.read_text(encoding="utf-8")
            if text or proc.returncode in (None, 0) or attempt:
                break
            print(f"probe {' '.join(args)}: Wine gave rc {proc.returncode} and no output "
                  f"({err.read_text(errors='replace')[-300:]!r}); running it again", file=sys.stderr)
            self.server_up = False
        return proc, text

    def _boot_prefix(self) -> None:
        self._ensure_server()
        rc = self._run_wine(["wineboot", "-i"], "wineboot", timeout=300)
        if rc != 0:
            raise RuntimeError(f"wineboot -i failed ({rc}), see {self.logs}/wineboot.err")
        reg = [r"[HKEY_CURRENT_USER\Software\Wine\Debug]", f'"RelayInclude"={_reg_str(RELAY_INCLUDE)}', "",
               # No window manager runs here: Wine would wait 2 s for one on every hide or
               # destroy of a managed window. Unmanaged, Wine draws frames itself.
               r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Managed"="N"', ""]
        reg += font_lines()
        self.reg_import("\n".join(reg) + "\n")
        # Wine does not find its own fonts where Debian puts them; without Marlett, caption
        # buttons, scroll and combo box arrows and check marks show as letters.
        for font in ["marlett.ttf"]:
            src = Path("/usr/share/wine/fonts") / font
            if src.exists():
                shutil.copy(src, self.prefix / "drive_c" / "windows" / "Fonts" / font)
        # Restart everything so every process reads the settings above, and the
        # server writes the registry to disk (a copyable template).
        self.end_processes()

    def reg_import(self, text: str) -> None:
        """Imports .reg body text (without the header line) into the prefix."""
        self._ensure_server()
        self._n += 1
        path = self.tmp / f"import{self._n}.reg"
        _reg_file(text, path)
        # Once seen to fail beside another session and never alone: a second try, with the
        # first one's words kept, so a failure that lasts still says what regedit said.
        for attempt in range(2):
            name = f"regedit{self._n}" + ("-again" if attempt else "")
            rc = self._run_wine(["regedit", "/S", str(path)], name, timeout=60)
            if rc == 0:
                return
            said = (self.logs / f"{name}.err").read_text(errors="replace")[-800:]
            print(f"regedit failed ({rc}): {said}", file=sys.stderr)
        raise RuntimeError(f"regedit failed ({rc}): {said}")

    def end_processes(self) -> None:
        """Ends every Wine process of this prefix (and its server, which saves the registry)."""
        env = self.env()
        subprocess.run([WINESERVER, "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, timeout=30)
        try:
            subprocess.run([WINESERVER, "-w"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env, timeout=30)
        except subprocess.TimeoutExpired:
            pass
        for app in self.apps:
            app.kill()
        self.apps.clear()
        self.set_clipboard(None)
        if self.holder is not None:
            if self.holder.poll() is None:
                self.holder.kill()
            self.holder.wait(10)
            for f in (self.holder.stdin, self.holder.stdout):
                try:
                    f.close()
                except OSError:
                    pass
            self.holder = None
        self.server_up = False

    def begin_test(self, test_id: str, fresh_prefix: bool = False, calls: tuple[str, ...] = ()) -> Path:
        """Per-test start: its artifact folder and, if asked (or in fresh-prefix mode), a new prefix.
        A test that had a prefix of its own may have changed it: the next one gets a new one too."""
        self.test_calls = tuple(calls)
        self.test_dir = artifacts_root() / re.sub(r"[^\w.-]", "_", test_id)
        shutil.rmtree(self.test_dir, ignore_errors=True)
        self.test_dir.mkdir(parents=True)
        self.move(SCREEN[0] - 1, SCREEN[1] - 1)  # no hover effects or tooltips left from the last test
        if not (fresh_prefix or self.fresh_prefix or self.prefix_own) and self.holder is not None:
            # The last test's processes are gone and the session is as at its start, or all starts anew.
            if (why := self._not_at_rest()) is not None:
                self.restarts.append(f"{self.test_dir.name}: at its start {why}")
                self.end_processes()
        if fresh_prefix or self.fresh_prefix or self.prefix_own:
            self.end_processes()
            shutil.rmtree(self.prefix, ignore_errors=True)
            self._new_prefix()
        self.prefix_own = fresh_prefix
        return self.test_dir

    def end_test(self) -> None:
        """Ends what the test started, by process id, and keeps the server, desktop and services
        for the next test if all is as at their start; otherwise ends every process of the prefix."""
        reason = self._end_own_processes() if self.KEEP_SERVER else "kept for no test"
        if reason:
            if reason != "kept for no test":
                self.restarts.append(f"{self.test_dir.name if self.test_dir else '?'}: {reason}")
            self.end_processes()

    # ORAVIX_E2E_RESTART_EACH=1: every test ends the server and desktop and the next one boots them.
    KEEP_SERVER = os.environ.get("ORAVIX_E2E_RESTART_EACH") != "1"
    # Wine's own processes, which the session's start brought up: a new one (a service started
    # later, or the wineboot of a session being ended) means the session is not as it was.
    WINE_OWN = {"services.exe", "winedevice.exe", "plugplay.exe", "explorer.exe", "svchost.exe", "rpcss.exe",
                "wineboot.exe", "rundll32.exe", "winemenubuilder.exe", "tabtip.exe", "mscorsvw.exe"}

    def _prefix_processes(self) -> dict[int, str]:
        """The live processes of this prefix (by its WINEPREFIX) but the server, with their
        Windows exe names."""
        found = {}
        want = f"WINEPREFIX={self.prefix}".encode()
        for d in Path("/proc").iterdir():
            if not d.name.isdigit():
                continue
            try:
                if want not in (d / "environ").read_bytes().split(b"\0"):
                    continue
                state = (d / "stat").read_text().rsplit(")", 1)[1].split()[0]
                argv0 = (d / "cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
            except OSError:
                continue
            name = re.split(r"[\\/]", argv0)[-1].lower()
            if state not in ("Z", "X") and name != "wineserver":
                found[int(d.name)] = name
        return found

    def _rest_state(self) -> dict:
        """What runs and shows at rest: the prefix's processes, the visible top-level windows."""
        wins = [w for w in self.windows(all=True) if w["visible"]]
        return {"pids": self._prefix_processes(), "windows": sorted((w["class"], w["pid"]) for w in wins)}

    def _not_at_rest(self) -> str | None:
        """Why the session is not as the desktop's start left it, or None."""
        if self.holder is None or self.holder.poll() is not None or self._rest is None:
            return "the probe's server has ended"
        now = self._rest_state()
        rest = self._rest
        if now["pids"] != rest["pids"]:
            gone = {p: n for p, n in rest["pids"].items() if p not in now["pids"]}
            new = {p: n for p, n in now["pids"].items() if p not in rest["pids"]}
            return f"processes ended {gone}, new {new}"
        if now["windows"] != rest["windows"]:
            return f"windows shown {now['windows']}, at rest {rest['windows']}"
        return None

    def _end_own_processes(self) -> str | None:
        """Ends the processes the test started, by id; None if the session is then at rest, else why not."""
        if self.holder is None or self.holder.poll() is not None or self._rest is None:
            return "the probe's server has ended"
        for app in self.apps:
            app.kill()
        self.apps.clear()
        self.set_clipboard(None)
        # Their children too (a console's program, a program's task): every process of the
        # prefix that was not there at rest and is not one of Wine's own.
        deadline = time.monotonic() + 10
        while True:
            extra = {p: n for p, n in self._prefix_processes().items() if p not in self._rest["pids"]}
            if not extra:
                break
            wine_own = {p: n for p, n in extra.items() if n in self.WINE_OWN}
            if wine_own:
                return f"Wine processes started meanwhile {wine_own}"
            if time.monotonic() > deadline:
                return f"processes did not end {extra}"
            for pid in extra:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.05)
        # A killed program's tray icon stays until the tray finds its window gone, which it
        # does when the pointer passes over the icon: pass over the cells as a hand would.
        deadline = time.monotonic() + 5
        while (why := self._not_at_rest()) is not None:
            if time.monotonic() > deadline or "windows shown" not in why:
                return why
            tray = [w for w in self.windows(all=True) if w["visible"] and w["class"] == self.TRAY_CLASS]
            if tray:
                x, y, w, h = tray[0]["rect"]
                for cx in range(x + 10, x + w, 20):
                    self.move(cx, y + min(h, 20) // 2)
                self.move(SCREEN[0] - 1, SCREEN[1] - 1)
            time.sleep(0.1)
        return None

    # ---- programs

    def launch(self, exe: str | Path, *args: str, relay: bool | tuple[str, ...] = False, name: str | None = None,
               cwd: str | Path | None = None, debug: str | None = None, env: dict[str, str] | None = None) -> App:
        """Starts exe in the prefix; output goes to files in the test's artifact folder.

        relay=True traces, with timestamps, the calls the test names (its class's reads_calls,
        see E2ETestCase); a tuple of names traces those.
        """
        self._ensure_desktop()
        traced = frozenset(self.test_calls if relay is True else relay or ())
        if relay and not traced:
            raise RuntimeError("relay=True traces the calls the test names: none named (reads_calls)")
        unknown = traced - RELAY_FUNCS.keys()
        if unknown:
            raise RuntimeError(f"no such call to trace: {sorted(unknown)} (harness.RELAY_FUNCS)")
        if traced:
            self._relay_include(";".join(RELAY_FUNCS[n] for n in sorted(traced)))
        self._n += 1
        name = name or f"{Path(exe).stem}-{self._n}"
        where = self.test_dir or self.logs
        # Each start its own files: Wine's helpers started by an earlier copy hold its files open
        # and go on writing at their old offsets, past what a reader of a reused file has read.
        stem, again = name, 1
        while (where / f"{name}.out").exists() or (where / f"{name}.err").exists():
            again += 1
            name = f"{stem}-{again}"
        out, err = where / f"{name}.out", where / f"{name}.err"
        e = self.env(",".join(filter(None, [RELAY_DEBUG if traced else None, debug])) or None)
        if env:
            e.update(env)
        with open(out, "wb") as fo, open(err, "wb") as fe:
            proc = subprocess.Popen([WINE, str(exe), *args], stdin=subprocess.DEVNULL, stdout=fo, stderr=fe, env=e,
                                    cwd=str(cwd or self.tmp), preexec_fn=_die_with_parent)
        app = App(self, proc, str(exe), out, err, traced)
        self.apps.append(app)
        return app

    def _relay_include(self, value: str) -> None:
        """RelayInclude as the next traced start reads it; the probe's server sets it at once."""
        if self._relay_set == (self.prefix, value):
            return
        rc, said = self.probe("relay", value)
        if rc != 0:
            raise ProbeError(f"probe relay {value} -> rc {rc}: {said}")
        self._relay_set = (self.prefix, value)

    # ---- reading windows

    # ORAVIX_E2E_PROBE_ONESHOT=1: a probe run for each question, as before the server.
    PROBE_ONESHOT = os.environ.get("ORAVIX_E2E_PROBE_ONESHOT") == "1"

    def probe(self, *args: str, timeout: float = 60) -> tuple[int, object]:
        self.probe_calls += 1
        if self.PROBE_ONESHOT:
            proc, text = self._run_probe_exe("probe", list(args), before=self._ensure_desktop, timeout=timeout)
            rc, err = proc.returncode, "probe.err"
        else:
            rc, text = self._probe_served(list(args), timeout)
            err = "serve.err"
        try:
            return rc, json.loads(text)
        except json.JSONDecodeError:
            raise ProbeError(f"probe {' '.join(args)} -> rc {rc}: {text!r} "
                             f"{(self.logs / err).read_text(errors='replace')[-2000:]!r}")

    def watch_alert(self, cls: str, seconds: float) -> tuple[subprocess.Popen, Path]:
        """Starts probe alert: once this returns, an EVENT_SYSTEM_ALERT from a window of class cls
        within seconds is caught; the last line of the file is what it saw once the probe ends."""
        proc, text = self._run_probe_exe("alert", ["alert", cls, f"{seconds:.1f}"], before=self._ensure_desktop,
                                         until=b"ready")
        if "ready" not in text:
            raise ProbeError(f"probe alert did not start: {text!r}")
        return proc, self.logs / "alert.out"

    def windows(self, all: bool = False) -> list[dict]:
        return self.probe("list", *(["--all"] if all else []))[1]

    def tree(self, cls: str) -> dict | None:
        return self.probe("tree", cls)[1]

    def controls(self, cls: str) -> dict[str, dict]:
        """Every named control under the window of class cls, by name."""
        root = self.tree(cls)
        if root is None:
            raise ProbeError(f"no window of class {cls}")
        found: dict[str, dict] = {}

        def walk(node):
            if node["name"]:
                found[node["name"]] = node
            for c in node["children"]:
                walk(c)

        walk(root)
        return found

    def control(self, cls: str, name: str) -> dict:
        ctrls = self.controls(cls)
        if name not in ctrls:
            raise KeyError(f"{name!r} not in {cls}; named controls: {sorted(ctrls)}")
        return ctrls[name]

    def wait_window(self, cls: str, timeout: float = 60, app: App | None = None, what: str = "") -> dict:
        """Waits for a visible top-level window of class cls (what: why it should come, for the
        failure); fails early if app exits."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            rc, wins = self.probe("wait", cls, f"{max(0.1, min(3.0, left)):.1f}")
            if rc == 0 and wins:
                return wins[0]
            if app is not None and not app.running():
                raise RuntimeError(f"{Path(app.exe).name} exited with {app.proc.returncode} before {cls} appeared"
                                   + (f" ({what})" if what else "") + ":\n"
                                   + app.stderr()[-2000:])
            if time.monotonic() >= deadline:
                raise TimeoutError(f"no window of class {cls} within {timeout} s" + (f" ({what})" if what else ""))

    def wait_gone(self, cls: str, timeout: float = 30, what: str = "") -> None:
        """Waits until no window of class cls is shown (what: why it should go, for the failure)."""
        rc, wins = self.probe("gone", cls, f"{timeout:.1f}", timeout=timeout + 30)
        if rc != 0:
            raise TimeoutError(f"{cls} still shown after {timeout} s" + (f" ({what})" if what else "") + f": {wins}")

    def wait_until(self, check, timeout: float = 10, interval: float = 0.1, *, what: str):
        """Polls check() until it returns something truthy; returns that. what names what is
        waited for: a timeout says it."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            try:
                last = check()
            except (KeyError, ProbeError) as e:
                last = e
            else:
                if last:
                    return last
            if time.monotonic() >= deadline:
                raise TimeoutError(f"{what} not met within {timeout} s (last: {last!r})")
            time.sleep(interval)

    def wait_text(self, cls: str, name: str, text: str, timeout: float = 10) -> dict:
        return self.wait_until(lambda: (c := self.control(cls, name))["text"] == text and c,
                               timeout, what=f"{name} text == {text!r}")

    def info(self) -> dict:
        return self.probe("info")[1]

    def glyphs(self, face: str, text: str) -> dict:
        return self.probe("glyphs", face, text)[1]

    # ---- real X input

    def xdotool(self, *args: str) -> None:
        r = subprocess.run(["xdotool", *args], env=self.x_env(), stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)} failed ({r.returncode}): {r.stdout} {r.stderr}")

    def move(self, x: int, y: int) -> None:
        self.xdotool("mousemove", str(x), str(y))

    # A hand holds the button a while; a program that acts on the press (and hides the
    # window) then sees the release arrive somewhere else.
    HOLD_MS = int(os.environ.get("ORAVIX_E2E_HOLD_MS", "100"))

    def click(self, x: int, y: int, button: int = 1, repeat: int = 1, hold_ms: int | None = None) -> None:
        """Moves there and clicks: each press held hold_ms (default HOLD_MS; 0: press and release at once)."""
        hold = self.HOLD_MS if hold_ms is None else hold_ms
        if hold <= 0:
            self.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(repeat), str(button))
            return
        args = ["mousemove", str(x), str(y)]
        for i in range(repeat):
            if i:
                args += ["sleep", "0.05"]
            args += ["mousedown", str(button), "sleep", f"{hold / 1000:.3f}", "mouseup", str(button)]
        self.xdotool(*args)

    def mouse_down(self, x: int, y: int, button: int = 1) -> None:
        self.xdotool("mousemove", str(x), str(y), "mousedown", str(button))

    def mouse_up(self, x: int, y: int, button: int = 1) -> None:
        self.xdotool("mousemove", str(x), str(y), "mouseup", str(button))

    def type(self, text: str, delay_ms: int = 30) -> None:
        self.xdotool("type", "--delay", str(delay_ms), "--", text)

    def key(self, *keys: str, delay_ms: int = 30) -> None:
        """X key names: Return, Tab, BackSpace, ctrl+a, Escape ..."""
        self.xdotool("key", "--delay", str(delay_ms), *keys)

    def set_clipboard(self, text: str | None) -> None:
        """Puts text on the X clipboard, as a copy in another program would; xclip serves
        it until the next call or the end of the test. None empties it."""
        if self.clipboard is not None:
            if self.clipboard.poll() is None:
                self.clipboard.kill()
            self.clipboard.wait(10)
            self.clipboard = None
        if text is None:
            return
        self.clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet", "-i"], stdin=subprocess.PIPE,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.x_env(),
                                          preexec_fn=_die_with_parent)
        self.clipboard.stdin.write(text.encode("utf-8"))
        self.clipboard.stdin.close()
        # It owns the selection once it has read its input.
        deadline = time.monotonic() + 10
        while subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.x_env(), capture_output=True,
                             timeout=10).stdout != text.encode("utf-8"):
            if self.clipboard.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("xclip did not take the clipboard")
            time.sleep(0.05)

    @staticmethod
    def center(node: dict) -> tuple[int, int]:
        x, y, w, h = node["rect"]
        return x + w // 2, y + h // 2

    def point_in(self, cls: str, name: str, fx: float = 0.5, fy: float = 0.5) -> tuple[int, int]:
        """A point of the named control where the running window has it: fx and fy of its width
        and height from its top left (0.5, 0.5: the middle)."""
        x, y, w, h = self.control(cls, name)["rect"]
        return x + int(w * fx), y + int(h * fy)

    def click_control(self, cls: str, name: str, button: int = 1, hold_ms: int | None = None) -> dict:
        node = self.control(cls, name)
        self.click(*self.center(node), button=button, hold_ms=hold_ms)
        return node

    def move_to_control(self, cls: str, name: str) -> dict:
        node = self.control(cls, name)
        self.move(*self.center(node))
        return node

    # The notification area: with no tray on the display, Wine's X11 driver puts the icons
    # in a small window of its own ("Wine System Tray") at the top left, one 20 px cell each.
    TRAY_CLASS = "__winex11_standalone_tray"

    def tray_icon_point(self, index: int = 0) -> tuple[int, int]:
        self.wait_window(self.TRAY_CLASS, timeout=10)
        tree = self.tree(self.TRAY_CLASS)
        x, y, w, h = tree["client_screen"]
        cell = 20
        return x + index * cell + cell // 2, y + min(h, cell) // 2

    def click_tray_icon(self, index: int = 0, button: int = 1, hold_ms: int | None = None) -> None:
        self.click(*self.tray_icon_point(index), button=button, hold_ms=hold_ms)

    # ---- pixels

    def screenshot(self, path: str | Path | None = None, region: tuple[int, int, int, int] | None = None) -> Image:
        """Grabs the screen (or region x, y, w, h); saves a PNG at path if given (relative: test folder)."""
        self._n += 1
        ppm = self.tmp / f"shot{self._n}.ppm"
        crop = ["-crop", f"{region[2]}x{region[3]}+{region[0]}+{region[1]}", "+repage"] if region else []
        subprocess.run([IMPORT, "-window", "root", *crop, "-depth", "8", f"ppm:{ppm}"], env=self.x_env(), check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        raw = ppm.read_bytes()
        if path is not None:
            path = Path(path)
            if not path.is_absolute():
                path = (self.test_dir or artifacts_root()) / path
            path.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run([CONVERT, str(ppm), str(path)], check=True, timeout=60)
        ppm.unlink()
        return Image.from_ppm(raw, origin=(region[0], region[1]) if region else (0, 0))

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        return self.screenshot(region=(x, y, 1, 1)).pixel(x, y)

    # ---- X side

    def x_geometry(self, wm_class: str) -> list[tuple[int, int, int, int]]:
        """Geometries of mapped X windows whose WM_CLASS is wm_class (Wine uses the exe file name)."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.x_env(), capture_output=True, text=True,
                              check=True).stdout
        found = []
        for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*\(\"([^\"]*)\" \"[^\"]*\"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)",
                             tree, re.M):
            wid, cls, w, h, x, y = m.groups()
            if cls.lower() != wm_class.lower():
                continue
            info = subprocess.run(["xwininfo", "-id", wid], env=self.x_env(), capture_output=True, text=True).stdout
            if "IsViewable" in info:
                found.append((int(x), int(y), int(w), int(h)))
        return found


# ---------------------------------------------------------------- unittest glue

_shared: WineSession | None = None


def shared_session() -> WineSession:
    """One session for the whole run (set up on first use, closed at exit)."""
    global _shared
    if _shared is None:
        s = WineSession(fresh_prefix=os.environ.get("ORAVIX_E2E_FRESH_PREFIX") == "1",
                        keep=os.environ.get("ORAVIX_E2E_KEEP") == "1")
        s.__enter__()
        _shared = s
        atexit.register(close_shared_session)
    return _shared


def close_shared_session() -> None:
    global _shared
    if _shared is not None:
        s, _shared = _shared, None
        s.close()


def exe_under_test() -> str | None:
    exe = os.environ.get("ORAVIX_E2E_EXE")
    return str(Path(exe).resolve()) if exe else None


def task_exe() -> str | None:
    exe = os.environ.get("ORAVIX_E2E_TASK")
    return str(Path(exe).resolve()) if exe else None


def standin_exe() -> str | None:
    exe = os.environ.get("ORAVIX_E2E_STANDIN")
    return str(Path(exe).resolve()) if exe else None


def fixture_exe(name: str) -> Path:
    """A fixture program the windows build makes beside probe.exe (tests/e2e/CMakeLists.txt), in
    the folder run_all.py --fixtures names."""
    folder = os.environ.get("ORAVIX_E2E_FIXTURES")
    exe = Path(folder or REPO / "build" / "windows" / "tests" / "e2e") / name
    if not exe.is_file():
        raise FileNotFoundError(f"no {exe}: cmake --build --preset windows builds it (or run_all.py --fixtures DIR)")
    return exe.resolve()


def reads(*calls: str):
    """Names the calls (RELAY_FUNCS' names) a test method reads from its programs' relay trace."""
    def mark(test):
        test.reads_calls = calls
        return test
    return mark


class E2ETestCase(unittest.TestCase):
    """Each test gets fresh Wine processes (and its own artifact folder); the
    display and prefix are shared across the run. A class whose tests need a
    clean registry and C: drive sets fresh_prefix = True (about 0.5-4 s a test);
    ORAVIX_E2E_FRESH_PREFIX=1 does it for all."""

    s: WineSession
    fresh_prefix = False
    # The calls (harness.RELAY_FUNCS' names) every test of the class reads from a relay trace; a
    # subclass names only its own, the bases' are added, and @reads adds a test's own.
    # launch(..., relay=True) traces those of the test running.
    reads_calls: tuple[str, ...] = ()
    # Whether the tests judge time (told in run_all.py's plan); those that do run beside
    # others too, measuring from what the program did with room for a late tick.
    judges_time = True
    # A test that judges a figure others' load could move (CPU, memory) says True: it runs
    # with nothing else of the run going (run_all.py).
    runs_alone = False

    @classmethod
    def setUpClass(cls) -> None:
        cls.s = shared_session()

    def traced_calls(self) -> tuple[str, ...]:
        """The calls the test reads: named by its class and bases (reads_calls) and by @reads on it."""
        names: dict[str, None] = {}
        for k in reversed(type(self).__mro__):
            names.update(dict.fromkeys(k.__dict__.get("reads_calls", ())))
        names.update(dict.fromkeys(getattr(getattr(self, self._testMethodName, None), "reads_calls", ())))
        return tuple(names)

    def setUp(self) -> None:
        self.artifacts = self.s.begin_test(self.id(), self.fresh_prefix, self.traced_calls())
        self.addCleanup(self.s.end_test)
        self.addCleanup(self._last_screen)

    def _last_screen(self) -> None:
        try:
            self.s.screenshot("end.png")
        except Exception:
            pass
