#!/usr/bin/env python3
"""What oravix.exe costs against two yardsticks, measured side by side under Wine.

One Xvfb display, one Wine prefix and one persistent Wine server (the e2e harness's
session); the programs run one at a time, in turn, so a change of load on the
machine falls on all of them alike:
  floor   tests/perf/floor.cpp: a window with one label
  clock   tests/perf/clock.cpp: the floor with its label rewritten from a 1 s timer
  themed  tests/perf/themed.cpp: the floor with themed common controls and Chinese text,
          what the look needs before oravix adds anything (shown, not a goal)
  oravix  oravix.exe at rest, and "armed" with a clock-time schedule hours ahead
  and the armed kinds, each ordered as a script orders them once oravix has settled:
  countdown (/shutdown +3:00:00, running), after (/shutdown /after job.exe), idle
  (/shutdown /idle job.exe 60) and net (/shutdown /net 60); job.exe is the e2e tests'
  watch target (tests/e2e/fixtures/watch_target.cpp), at rest, started before oravix
and, once those runs are done, a few firings (tests/perf/fire.py): a clock time ordered
(/shutdown HH:MM:SS) a few seconds ahead, how late ExitWindowsEx comes after its second
begins, and a countdown's (/shutdown +0:00:03) against its aimed last tick; each ends
Wine's session, which the next starts anew.
For each run: launch to the window's MapNotify (tests/perf/mapwatch.c, an X watcher),
Rss and Pss_Anon of the process (/proc/PID/smaps_rollup) once it settled, its own CPU
over a rest period and the Wine server's CPU meanwhile (/proc/.../schedstat, ns),
both given per 60 s. Prints medians, min-max and the ratios against the goals.

  python3 tests/perf/bench.py --exe oravix.exe --floor floor.exe --clock clock.exe \
      --themed themed.exe --target job.exe --probe probe.exe --watcher mapwatch [--runs 5] [--rest 60] \
      [--fires 3]
(scripts/bench.sh builds everything and calls this.)
"""

from __future__ import annotations

import argparse
import datetime as dt
import os
import select
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import fire  # noqa: E402
import harness  # noqa: E402
from program import MAIN, START_BUTTON, TIME_FIELDS  # noqa: E402

SETTLE = 6.0  # s after the window maps: oravix's start-up picture is gone after 3 s


def cpu_ns(pid: int) -> int:
    """CPU time of every thread of a process so far (ns)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def memory_kib(pid: int) -> dict[str, int]:
    out = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0].endswith(":") and parts[2] == "kB":
            out[parts[0][:-1]] = int(parts[1])
    return out


def server_pid(prefix: Path) -> int:
    """The Wine server of this prefix (found by its environment; never another's)."""
    want = f"WINEPREFIX={prefix}".encode()
    for p in Path("/proc").iterdir():
        if not p.name.isdigit():
            continue
        try:
            if not Path(os.fsdecode((p / "cmdline").read_bytes().split(b"\0")[0])).name.startswith("wineserver"):
                continue
            if want in (p / "environ").read_bytes().split(b"\0"):
                return int(p.name)
        except OSError:
            continue
    raise RuntimeError("no Wine server for the bench prefix")


class Watcher:
    def __init__(self, exe: str, display: str):
        self.proc = subprocess.Popen([exe], stdout=subprocess.PIPE, env={**os.environ, "DISPLAY": display})
        self.buf = b""
        if self._line(time.monotonic() + 10) != "ready":
            raise RuntimeError("mapwatch did not start")

    def _line(self, deadline: float, app: harness.App | None = None) -> str:
        while b"\n" not in self.buf:
            if time.monotonic() > deadline:
                raise TimeoutError("mapwatch: no map in time")
            if select.select([self.proc.stdout], [], [], 0.5)[0]:
                chunk = os.read(self.proc.stdout.fileno(), 4096)
                if not chunk:
                    raise RuntimeError("mapwatch ended")
                self.buf += chunk
            elif app is not None and not app.running():
                raise RuntimeError(f"{app.exe} ended before its window mapped: {app.stderr()[-300:]}")
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode(errors="replace").strip()

    def wait_map(self, wm_class: str, app: harness.App, timeout: float = 60) -> float:
        """Monotonic time of the next map of a top-level window of that class."""
        deadline = time.monotonic() + timeout
        while True:
            line = self._line(deadline, app)
            if os.environ.get("BENCH_DEBUG"):
                print("map:", line, file=sys.stderr, flush=True)
            stamp, _, name = line.split(maxsplit=2)
            if name.lower() == wm_class.lower():
                return float(stamp)

    def close(self) -> None:
        self.proc.kill()
        self.proc.wait()


def arm(s: harness.WineSession) -> None:
    """Types a target about two hours ahead (today) into oravix's fields and presses 开始."""
    target = min(dt.datetime.now() + dt.timedelta(hours=2), dt.datetime.now().replace(hour=23, minute=59, second=59))
    ctrls = s.controls(MAIN)
    for field, text in zip(TIME_FIELDS, (str(target.hour), str(target.minute), str(target.second))):
        s.click(*s.center(ctrls[field]))
        s.key("End", "BackSpace", "BackSpace")
        s.type(text)
    s.click_control(MAIN, START_BUTTON)
    s.wait_until(lambda: not s.control(MAIN, TIME_FIELDS[0])["enabled"], 10, what="schedule armed")
    # Then the hand leaves, as it does at rest: a pointer resting on a button keeps
    # Wine's leave tracking (for the hover look) polling every 400 ms.
    s.move(*harness.SCREEN)


# The armed kinds, as orders; hours ahead, so nothing fires during a run. "{target}" is the
# watch target's file name.
ORDERS = {"countdown": ("/shutdown", "+3:00:00"),
          "after": ("/shutdown", "/after", "{target}"),
          "idle": ("/shutdown", "/idle", "{target}", "60"),
          "net": ("/shutdown", "/net", "60")}
TARGET_CLASS = "Oravix.WatchTarget"


def order(s: harness.WineSession, exe: str, words: tuple[str, ...]) -> None:
    """A second copy hands the order to the running one and ends; 0 is carried out."""
    copy = s.launch(exe, *words, name="order")
    code = copy.wait_for_exit(30)
    if code != 0:
        raise RuntimeError(f"order {' '.join(words)}: exit {code} {copy.stdout()[-300:]!r}")


def run_once(s: harness.WineSession, watcher: Watcher, exe: str, armed: bool | str, rest: float | None,
             target: str | None = None) -> dict:
    words = tuple(w.format(target=Path(target).name if target else "") for w in ORDERS.get(armed, ()))
    job = None
    if "{target}" in " ".join(ORDERS.get(armed, ())):
        job = s.launch(target, name="job")
        s.wait_window(TARGET_CLASS, app=job)
    t0 = time.monotonic()
    app = s.launch(exe, name=Path(exe).stem)
    mapped = watcher.wait_map(Path(exe).name, app)
    result = {"launch": (mapped - t0) * 1000}
    try:
        if rest is None:
            return result
        time.sleep(SETTLE)
        if armed:
            s.wait_until(lambda: not s.control(MAIN, "图片框2")["visible"], 10, what="start-up picture hidden")
            if words:
                order(s, exe, words)
            else:
                arm(s)
            time.sleep(2)
        mem = memory_kib(app.pid)
        result["rss"] = mem["Rss"] / 1024
        result["pss_anon"] = mem["Pss_Anon"] / 1024
        server = server_pid(s.prefix)
        c0, w0, r0 = cpu_ns(app.pid), cpu_ns(server), time.monotonic()
        time.sleep(rest)
        c1, w1, r1 = cpu_ns(app.pid), cpu_ns(server), time.monotonic()
        per60 = 60 / (r1 - r0) / 1e6
        result["cpu"] = (c1 - c0) * per60
        result["server"] = (w1 - w0) * per60
        if not app.running():
            raise RuntimeError(f"{exe} ended during the run")
        return result
    finally:
        app.kill()
        if job is not None:
            job.kill()
        time.sleep(1)


ROWS = [("launch", "launch to window mapped (ms)", "floor", 1.3),
        ("rss", "resident memory Rss (MiB)", "floor", 1.3),
        ("pss_anon", "private memory Pss_Anon (MiB)", "floor", 1.5),
        ("cpu", "own CPU at rest (ms per 60 s)", "clock", 1.2),
        ("server", "Wine server CPU meanwhile (ms per 60 s)", "clock", None),
        ("caused", "Wine server CPU caused: less the floor's median", "clock", 2.0)]


def cell(values: list[float]) -> str:
    if not values:
        return "-"
    fmt = "{:.0f}" if max(values) >= 100 else "{:.1f}"
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}-{fmt.format(max(values))})"


# What keeps it light while armed and quick to appear: (key, title, kind, against, goal).
GOALS = [("launch", "launch to window mapped, against the themed floor", "oravix", "themed", 1.2),
         ("cpu", "own CPU, a clock time armed, against the clock", "armed", "clock", 1.2),
         ("cpu", "own CPU, a countdown running, against the clock", "countdown", "clock", 1.2),
         ("cpu", "own CPU, /after watching a program, against the clock", "after", "clock", 1.2),
         ("cpu", "own CPU, /idle watching a program, against the clock", "idle", "clock", 1.2),
         ("cpu", "own CPU, /net watching the network, against the clock", "net", "clock", 1.2)]


# Goals in their own units, not against a yardstick: (key, title, goal or None when only shown).
FIRING = [("fire", "power call after its clock time's second begins (ms)", 35.0),
          ("fire_countdown", "power call after a countdown's aimed moment (ms, not a goal)", None)]


def goals_table(results: dict[str, list[dict]]) -> str:
    lines = ["| goal | oravix | yardstick | ratio | goal |", "|---|---|---|---|---|"]
    for key, title, goal in FIRING:
        mine = [r[key] for r in results.get(key, []) if key in r]
        verdict = "-" if not mine or goal is None else "ok" if statistics.median(mine) <= goal else "OVER"
        lines.append(f"| {title} | {cell(mine)} | - | {verdict} | {'-' if goal is None else f'<= {goal:.0f} ms'} |")
    for key, title, kind, base, goal in GOALS:
        mine = [r[key] for r in results.get(kind, []) if key in r]
        theirs = [r[key] for r in results.get(base, []) if key in r]
        if not mine or not theirs or not statistics.median(theirs):
            ratio = "-"
        else:
            r = statistics.median(mine) / statistics.median(theirs)
            ratio = f"{r:.2f}x" + (" ok" if r <= goal else " OVER")
        lines.append(f"| {title} | {cell(mine)} | {cell(theirs)} | {ratio} | <= {goal}x |")
    return "\n".join(lines)


def table(results: dict[str, list[dict]], rest: float, runs: int) -> str:
    cols = ["floor", "clock", "themed", "oravix", "armed"]
    lines = [f"{runs} runs each after a warm-up; rest periods of {rest:.0f} s; median (min-max); "
             "armed = oravix with a clock-time schedule armed; "
             "the floor's Wine server time is the idle prefix's (its desktop and services); "
             "themed = the floor with themed common controls and Chinese text (not a goal)",
             "| | floor | one-label clock | themed floor | oravix | oravix armed | ratio | armed ratio "
             "| goal | oravix / themed floor |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    idle = statistics.median([r["server"] for r in results["floor"]]) if results["floor"] else 0
    for rs in results.values():
        for r in rs:
            if "server" in r:
                r["caused"] = max(r["server"] - idle, 0.0)
    for key, title, base, goal in ROWS:
        vals = {c: [r[key] for r in results[c] if key in r] for c in cols}
        med = {c: statistics.median(v) if v else None for c, v in vals.items()}

        def ratio(c: str, base: str = base, goal: float | None = goal) -> str:
            if med[c] is None or not med[base]:
                return "-"
            r = med[c] / med[base]
            return f"{r:.2f}x {base}" + ("" if goal is None else " ok" if r <= goal else " OVER")
        themed = ratio("oravix", "themed", None) if key in ("launch", "rss", "pss_anon") else "-"
        armed_ratio = ratio("armed") if key in ("cpu", "server", "caused") else "-"
        lines.append(f"| {title} | " + " | ".join(cell(vals[c]) for c in cols)
                     + f" | {ratio('oravix')} | {armed_ratio} | {'-' if goal is None else f'<= {goal}x {base}'} | {themed} |")
    return "\n".join(lines)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--floor", required=True)
    ap.add_argument("--clock", required=True)
    ap.add_argument("--themed", required=True)
    ap.add_argument("--target", required=True, help="the program /after and /idle watch (job.exe)")
    ap.add_argument("--probe", required=True)
    ap.add_argument("--watcher", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--rest", type=float, default=60, help="seconds of rest measured per run")
    ap.add_argument("--fires", type=int, default=3, help="firings of a clock time and of a countdown (0: none)")
    a = ap.parse_args()
    for k in ("exe", "floor", "clock", "themed", "target", "probe", "watcher"):
        setattr(a, k, str(Path(getattr(a, k)).resolve()))

    programs = [("floor", a.floor, False), ("clock", a.clock, False), ("themed", a.themed, False),
                ("oravix", a.exe, False), ("armed", a.exe, True)] + [(kind, a.exe, kind) for kind in ORDERS]
    results: dict[str, list[dict]] = {name: [] for name, _, _ in programs}
    with harness.WineSession(a.probe) as s:
        s.begin_test("bench")
        watcher = Watcher(a.watcher, s.display)
        try:
            for _, exe, _ in programs[:4]:  # warm-up: files in the page cache, the prefix's first use
                run_once(s, watcher, exe, False, None)
            for i in range(a.runs):
                for name, exe, armed in programs:
                    r = run_once(s, watcher, exe, armed, a.rest, a.target)
                    results[name].append(r)
                    print(f"run {i + 1} {name}: " + ", ".join(f"{k} {v:.1f}" for k, v in r.items()), flush=True)
        finally:
            watcher.close()
        # Last: each firing ends Wine's session.
        for key, kind in (("fire", "clock"), ("fire_countdown", "countdown")):
            results[key] = [{key: v} for v in fire.measure(s, a.exe, a.fires, kind)] if a.fires else []
            print(f"{key}: " + ", ".join(f"{r[key]:.1f}" for r in results[key]), flush=True)
    print()
    print(table(results, a.rest, a.runs))
    print()
    print(goals_table(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
