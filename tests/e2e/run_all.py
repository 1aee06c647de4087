#!/usr/bin/env python3
"""Runs every tests/e2e/test_*.py in one process and one Wine session.

  python3 tests/e2e/run_all.py [--exe oravix.exe] [--probe probe.exe] [--standin standin.exe]
                               [--task task.exe] [--reference dialog_churn.exe]
                               [--artifacts DIR] [--fresh-prefix] [--keep] [-k PATTERN] [--jobs N]

probe.exe and the stand-in are built with mingw-w64 when not given.
--jobs N: the tests that judge no time or memory (judges_time = False on their class) run
first, in N Wine sessions side by side (a process, an Xvfb and a prefix each); then the
others, one at a time, with nothing else of the run going.
Tests of the real program skip without --exe. The last line is
"N passed, N failed, N skipped"; the exit code is non-zero on any failure.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
CXX = os.environ.get("ORAVIX_MINGW_CXX", "x86_64-w64-mingw32-g++-posix")
FLAGS = ["-std=c++20", "-O2", "-Wall", "-Wextra", "-s", "-static", "-municode"]


# probe.exe reads windows, pictures and the accessibility tree.
PROBE_FLAGS = ["-mconsole", "-lgdi32", "-loleacc", "-lole32", "-loleaut32", "-luuid"]


def build_probe(out: Path) -> Path:
    return build(HERE / "probe.cpp", out, PROBE_FLAGS)


def build(src: Path, out: Path, extra: list[str]) -> Path:
    if not out.exists() or out.stat().st_mtime < src.stat().st_mtime:
        out.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([CXX, *FLAGS, str(src), "-o", str(out), *extra], check=True)
    return out


def _terminated(signum, frame):
    raise KeyboardInterrupt


class TimedResult(unittest.TextTestResult):
    def startTest(self, test):
        self._t0 = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"    {time.monotonic() - self._t0:5.1f} s  {test.id()}")
        self.stream.flush()


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", help="oravix.exe under test")
    ap.add_argument("--probe", help="probe.exe (built when missing)")
    ap.add_argument("--standin", help="stand-in exe (built when missing)")
    ap.add_argument("--task", help="the third page's test program (built when missing)")
    ap.add_argument("--reference", help="the plain popup program memory is judged against (built when missing)")
    ap.add_argument("--artifacts", help="screenshots and logs (default build/e2e-artifacts)")
    ap.add_argument("--fresh-prefix", action="store_true", help="a new Wine prefix for every test (+4 s each)")
    ap.add_argument("--keep", action="store_true", help="keep the temporary prefix for a post-mortem")
    ap.add_argument("-k", dest="patterns", action="append", help="only tests whose id contains this")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("ORAVIX_E2E_JOBS") or 1),
                    help="sessions side by side for the tests that judge no time (default 1, $ORAVIX_E2E_JOBS)")
    ap.add_argument("--alone-after", type=int, metavar="PID",
                    help="the tests that judge time start only once this process (another suite beside) has ended")
    ap.add_argument("--ids", help=argparse.SUPPRESS)  # a worker of --jobs: the ids to run, one a line
    args = ap.parse_args()

    tools = REPO / "build" / "e2e-tools"
    probe = Path(args.probe) if args.probe else build_probe(tools / "probe.exe")
    standin = Path(args.standin) if args.standin else build(
        HERE / "fixtures" / "standin.cpp", tools / "standin.exe", ["-mwindows", "-lpowrprof"])
    os.environ["ORAVIX_E2E_PROBE"] = str(probe.resolve())
    os.environ["ORAVIX_E2E_STANDIN"] = str(standin.resolve())
    task = Path(args.task) if args.task else build(HERE / "fixtures" / "task_program.cpp", tools / "task.exe", ["-mwindows"])
    os.environ["ORAVIX_E2E_TASK"] = str(task.resolve())
    reference = Path(args.reference) if args.reference else build(
        HERE / "fixtures" / "dialog_churn.cpp", tools / "dialog_churn.exe", ["-mwindows", "-lcomctl32", "-lwinmm", "-lgdi32"])
    os.environ["ORAVIX_E2E_REFERENCE"] = str(reference.resolve())
    if args.exe:
        os.environ["ORAVIX_E2E_EXE"] = str(Path(args.exe).resolve())
    if args.artifacts:
        os.environ["ORAVIX_E2E_ARTIFACTS"] = str(Path(args.artifacts).resolve())
    if args.fresh_prefix:
        os.environ["ORAVIX_E2E_FRESH_PREFIX"] = "1"
    if args.keep:
        os.environ["ORAVIX_E2E_KEEP"] = "1"

    # ctest's timeout sends SIGTERM: unwind so the session ends its Xvfb and Wine.
    signal.signal(signal.SIGTERM, _terminated)
    sys.path.insert(0, str(HERE))
    import harness  # noqa: E402  (needs the environment above)

    loader = unittest.TestLoader()
    if args.patterns:
        loader.testNamePatterns = [f"*{p}*" for p in args.patterns]
    suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
    tests = list(flatten(suite))
    if args.ids:
        wanted = set(Path(args.ids).read_text().split())
        tests = [t for t in tests if t.id() in wanted]

    t0 = time.monotonic()
    side_counts = [0, 0, 0]
    side_ok = True
    if args.jobs > 1 and not args.ids:
        side = [t for t in tests if not judges_time(t)]
        tests = [t for t in tests if judges_time(t)]
        side_ok = run_side_by_side(side, args, side_counts)
    if args.alone_after:
        waited = time.monotonic()
        while alive(args.alone_after):
            time.sleep(0.5)
        print(f"waited {time.monotonic() - waited:.1f} s for process {args.alone_after} to end")
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=TimedResult)
    try:
        result = runner.run(unittest.TestSuite(tests))
    finally:
        session = harness._shared
        harness.close_shared_session()
    if session is not None:
        for k, v in session.timings.items():
            print(f"{k}: {v:.1f} s")
        print(f"probe questions: {session.probe_calls}; whole-session restarts after a test: {len(session.restarts)}")
        for why in session.restarts:
            print(f"  {why}")
    print(f"e2e total: {time.monotonic() - t0:.1f} s; artifacts in {harness.artifacts_root()}")

    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped
    passed, failed, skipped = passed + side_counts[0], failed + side_counts[1], skipped + side_counts[2]
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or not side_ok or passed + failed + skipped == 0 else 0


def alive(pid: int) -> bool:
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def flatten(suite):
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from flatten(t)
        else:
            yield t


def judges_time(test) -> bool:
    """Whether a test judges time or memory, and so runs with nothing else of the run going.
    A class says it does not with judges_time = False; a module that failed to load runs alone."""
    return getattr(type(test), "judges_time", True)


def run_side_by_side(tests: list, args, counts: list[int]) -> bool:
    """Runs tests in args.jobs worker processes at once, each its own Wine session; prints their
    output one after the other and adds their "N passed, N failed, N skipped" to counts."""
    import re
    import tempfile
    shards = [tests[i::args.jobs] for i in range(args.jobs)]
    shards = [s for s in shards if s]
    env = dict(os.environ)
    forward = [sys.executable, str(Path(__file__).resolve())]
    for opt, var in (("--exe", "ORAVIX_E2E_EXE"), ("--probe", "ORAVIX_E2E_PROBE"), ("--standin", "ORAVIX_E2E_STANDIN"),
                     ("--task", "ORAVIX_E2E_TASK"), ("--reference", "ORAVIX_E2E_REFERENCE"),
                     ("--artifacts", "ORAVIX_E2E_ARTIFACTS")):
        if env.get(var):
            forward += [opt, env[var]]
    forward += (["--fresh-prefix"] if args.fresh_prefix else []) + (["--keep"] if args.keep else [])
    workers = []
    scratch = Path(tempfile.mkdtemp(prefix="oravix-e2e-jobs-"))
    for n, shard in enumerate(shards):
        ids = scratch / f"ids{n}"
        ids.write_text("".join(f"{t.id()}\n" for t in shard))
        out = open(scratch / f"out{n}", "w+")
        workers.append((subprocess.Popen([*forward, "--ids", str(ids)], stdout=out, stderr=subprocess.STDOUT,
                                         stdin=subprocess.DEVNULL, env=env), out))
    ok = True
    try:
        for n, (proc, out) in enumerate(workers):
            rc = proc.wait()
            out.seek(0)
            text = out.read()
            out.close()
            print(f"==== side by side, session {n + 1} of {len(workers)} (exit {rc})")
            print(text, end="" if text.endswith("\n") else "\n")
            m = re.findall(r"^(\d+) passed, (\d+) failed, (\d+) skipped$", text, re.M)
            if m:
                for i, v in enumerate(m[-1]):
                    counts[i] += int(v)
            else:
                counts[1] += 1
            ok = ok and rc == 0
    finally:
        for proc, _ in workers:
            if proc.poll() is None:
                proc.terminate()
                proc.wait(30)
        shutil.rmtree(scratch, ignore_errors=True)
    print("==== one at a time")
    sys.stdout.flush()
    return ok


if __name__ == "__main__":
    sys.exit(main())
