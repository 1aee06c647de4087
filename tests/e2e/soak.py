#!/usr/bin/env python3
"""Leak watch for oravix.exe under Wine (not part of the e2e run: it takes 10 minutes).

  python3 tests/e2e/soak.py --exe build/windows/oravix.exe [--minutes 10] [--interval 60]

Starts the program, arms a countdown and (when the day has room) a clock time that
end half an hour after the run, so that every clock of MainWindow writes its labels
each second, and
samples once an interval what the process holds. Wine 8 answers GetGuiResources
and GetProcessHandleCount with 0, so the measures printed are the ones that
still tell the truth there (probe.exe "resources"):

  gdi     live GDI objects in the process's GDI handle table
  windows windows of the process (the bulk of its USER objects)
  handles open handles in its handle table (table: the table's allocated size)
  ws_kb   working set; rss_kb and fds from the Linux side of the process

Exit code 1 if a count grew between the second sample and the last one (the
first minute may still fill caches).
"""

import argparse
import os
import sys
import time
from datetime import datetime, timedelta
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import run_all  # noqa: E402  (builds probe.exe when missing)

COLUMNS = ["min", "gdi", "windows", "handles", "table", "ws_kb", "rss_kb", "fds", "clock"]


def unix_side(pid: int) -> tuple[int, int]:
    status = Path(f"/proc/{pid}/status").read_text()
    rss = next(int(line.split()[1]) for line in status.splitlines() if line.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--probe")
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--interval", type=float, default=60, help="seconds between samples")
    args = ap.parse_args()

    probe = Path(args.probe) if args.probe else run_all.build_probe(
        run_all.REPO / "build" / "e2e-tools" / "probe.exe")
    import harness
    from program import MAIN

    with harness.WineSession(probe=probe) as s:
        s.begin_test("soak")
        app = s.launch(str(Path(args.exe).resolve()), name="oravix")
        s.wait_window(MAIN, app=app)
        origin = s.tree(MAIN)["client_screen"][:2]
        s.wait_until(lambda: not s.control(MAIN, "图片框2")["visible"], 10, what="start-up picture hidden")
        # Armed for longer than the run, by orders as a script gives them: a countdown,
        # and a clock time too while the day has room for one past the run's end.
        lead = timedelta(minutes=args.minutes + 30)
        countdown = ("/logoff", "+%d:%02d:00" % divmod(int(lead.total_seconds() // 60), 60))
        orders = [(countdown, lambda: s.control(MAIN, "计时更改按钮")["visible"])]
        target = datetime.now() + lead
        if target.date() == datetime.now().date():
            orders.append((("/logoff", f"{target:%H:%M:%S}"), lambda: not s.control(MAIN, "时编辑框")["enabled"]))
        for order, armed in orders:
            sender = s.launch(str(Path(args.exe).resolve()), *order, name="order")
            if sender.wait_for_exit(30) != 0:
                print(f"oravix.exe {' '.join(order)} was refused")
                return 1
            s.wait_until(armed, 10, what=" ".join(order) + " armed")
        print("armed: " + ", ".join(" ".join(o) for o, _ in orders), flush=True)

        rows = []
        print("  ".join(f"{c:>8}" for c in COLUMNS), flush=True)
        t0 = time.monotonic()
        n = int(args.minutes * 60 // args.interval)
        for i in range(n + 1):
            time.sleep(max(0.0, t0 + i * args.interval - time.monotonic()))
            if not app.running():
                print(f"oravix.exe ended ({app.proc.returncode}) after {(time.monotonic() - t0) / 60:.1f} min")
                return 1
            r = s.probe("resources", MAIN)[1]
            rss, fds = unix_side(app.pid)
            clock = s.control(MAIN, "现在时间标签")["text"][-8:]
            row = [round((time.monotonic() - t0) / 60, 1), r["gdi_table"], r["windows"], r["handles_open"],
                   r["handle_table"], r["working_set"] // 1024, rss, fds, clock]
            rows.append(row)
            print("  ".join(f"{v:>8}" for v in row), flush=True)
        s.screenshot("end.png")

    print(f"GetGuiResources/GetProcessHandleCount as Wine answers them: gdi {r['gdi_objects']} "
          f"(error {r['gdi_objects_error']}), user {r['user_objects']} (error {r['user_objects_error']}), "
          f"handles {r['handle_count']}")
    grew = [c for k, c in enumerate(COLUMNS[1:5], 1) if len(rows) > 2 and rows[-1][k] > rows[1][k]]
    print("grew after the first minute: " + (", ".join(grew) if grew else "nothing"))
    return 1 if grew else 0


if __name__ == "__main__":
    sys.exit(main())
