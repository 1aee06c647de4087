#!/usr/bin/env python3
"""How late the power call comes after its second begins, under Wine.

Each firing: oravix.exe started with ExitWindowsEx traced (relay, timestamps), settled
past its start-up picture, then a second copy orders `/shutdown HH:MM:SS` a few seconds
ahead, as a script does; the lateness is the call's wall-clock time less the start of
that second. The forced request ends Wine's own session; the next firing starts it anew.
With --countdown, `/shutdown +0:00:03` as well: its last tick is aimed at its moment on
the tick count, and its lateness is the call against that aim.

  python3 tests/perf/fire.py --exe oravix.exe --probe probe.exe [--runs 10] [--countdown]
(tests/perf/bench.py measures a few firings of each the same way.)
"""

from __future__ import annotations

import argparse
import statistics
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import harness  # noqa: E402
from program import MAIN, safe_target, wall_time  # noqa: E402

LEAD = 4.0  # s from ordering to the target: an order takes about 1 s under Wine
CALLS = ("ExitWindowsEx",)


def _order(s: harness.WineSession, exe: str, *words: str) -> tuple[float, float]:
    """A second copy hands the order over and ends; monotonic-raw times around it."""
    sent = harness.monotonic_raw()
    copy = s.launch(exe, *words, name="order")
    code = copy.wait_for_exit(30)
    if code != 0:
        raise RuntimeError(f"order {' '.join(words)}: exit {code} {copy.stdout()[-300:]!r}")
    return sent, harness.monotonic_raw()


def _settled(s: harness.WineSession, exe: str, calls: tuple[str, ...] = CALLS) -> harness.App:
    app = s.launch(exe, relay=calls, name="fire")
    s.wait_window(MAIN, app=app)
    s.wait_until(lambda: not s.control(MAIN, "图片框2")["visible"], 10, what="start-up picture hidden")
    time.sleep(1)
    return app


def _ended(s: harness.WineSession, app: harness.App) -> None:
    app.wait_for_exit(20, what="the forced request ends Wine's session")
    s.end_processes()  # what the session's end left, and a new session for the next


def clock_time(s: harness.WineSession, exe: str) -> float | None:
    """ms from the start of the target's second to the call; None if it could not be armed in time."""
    app = _settled(s, exe)
    target = safe_target(LEAD)
    _order(s, exe, "/shutdown", f"{target:%H:%M:%S}")
    if time.time() > target.timestamp() - 0.5:
        app.kill()
        s.end_processes()
        return None
    call = app.wait_relay_call("ExitWindowsEx", timeout=LEAD + 20)[0]
    late = (wall_time(call.time) - target.timestamp()) * 1000
    _ended(s, app)
    return late


def countdown(s: harness.WineSession, exe: str, seconds: int = 3) -> float:
    """ms from the countdown's moment to the call. Its last tick is aimed at the moment
    on the tick count (SetTimer with what is left, under a second): the moment is that
    call's time plus its delay."""
    app = _settled(s, exe, CALLS + ("SetTimer",))
    _order(s, exe, "/shutdown", f"+0:00:{seconds:02d}")
    call = app.wait_relay_call("ExitWindowsEx", timeout=seconds + 20)[0]
    aims = [c for c in app.relay_calls("SetTimer") if c.time <= call.time and c.args[2] < 1000]
    if not aims:
        raise RuntimeError("no last tick aimed at the countdown's moment in the trace")
    late = (call.time - (aims[-1].time + aims[-1].args[2] / 1000)) * 1000
    _ended(s, app)
    return late


def measure(s: harness.WineSession, exe: str, runs: int, kind: str = "clock") -> list[float]:
    out: list[float] = []
    tries = 0
    while len(out) < runs and tries < runs * 2:
        tries += 1
        late = clock_time(s, exe) if kind == "clock" else countdown(s, exe)
        if late is not None:
            out.append(late)
    return out


def summary(values: list[float]) -> str:
    if not values:
        return "-"
    return (f"median {statistics.median(values):.0f} ms, {min(values):.0f}-{max(values):.0f} ms, "
            f"N={len(values)}")


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--countdown", action="store_true", help="a countdown's firing too")
    a = ap.parse_args()
    exe = str(Path(a.exe).resolve())
    kinds = ["clock"] + (["countdown"] if a.countdown else [])
    with harness.WineSession(str(Path(a.probe).resolve())) as s:
        s.begin_test("fire")
        for kind in kinds:
            values = measure(s, exe, a.runs, kind)
            print(f"{kind}: " + " ".join(f"{v:.1f}" for v in values), flush=True)
            print(f"{kind}: {summary(values)}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
