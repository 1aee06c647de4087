#!/usr/bin/env python3
"""Runs every tests/e2e/test_*.py in one process and one Wine session.

  python3 tests/e2e/run_all.py [--exe oravix.exe] [--probe probe.exe] [--standin standin.exe]
                               [--task task.exe] [--reference dialog_churn.exe] [--fixtures DIR]
                               [--artifacts DIR] [--fresh-prefix] [--keep] [-k PATTERN] [--jobs N]

probe.exe and the stand-in are built with mingw-w64 when not given. The other fixture programs
(wake_notice, tray_shell, foreign_sender, job) come from the windows build, in --fixtures DIR
(default: the folder of --probe, else tests/e2e of the folder of --exe, else build/windows/tests/e2e).
--jobs N: the tests run in N lanes at once (default 1), each lane a process with its own Xvfb,
Wine prefix and session; a free lane takes the longest test left (durations.json). Tests that
judge a figure others' load could move (runs_alone = True on their class: CPU, memory) then
run one at a time with nothing else of the run going, after the --alone-after processes have ended.
The plan (which lane ran what, each test's wall seconds) and a table of the lanes close the run,
and the artifacts' durations.json holds this run's seconds (copy it over durations.json).
Tests of the real program skip without --exe. The last line is
"N passed, N failed, N skipped"; the exit code is non-zero on any failure.
"""

import argparse
import ctypes
import json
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
        # Lanes may build the same fixture at once: each its own file, put in place whole.
        tmp = out.with_name(f".{out.name}.{os.getpid()}")
        subprocess.run([CXX, *FLAGS, str(src), "-o", str(tmp), *extra], check=True)
        os.replace(tmp, out)
    return out


def _end_with_parent() -> None:
    # A lane ends its session as on ctest's SIGTERM should the runner be killed outright.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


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
    ap.add_argument("--fixtures", help="the folder of the fixture programs the windows build makes "
                                       "(default: beside --probe, else tests/e2e by --exe)")
    ap.add_argument("--artifacts", help="screenshots and logs (default build/e2e-artifacts)")
    ap.add_argument("--fresh-prefix", action="store_true", help="a new Wine prefix for every test (+4 s each)")
    ap.add_argument("--keep", action="store_true", help="keep the temporary prefix for a post-mortem")
    ap.add_argument("-k", dest="patterns", action="append", help="only tests whose id contains this")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("ORAVIX_E2E_JOBS") or 1),
                    help="lanes side by side, a Wine session each (default 1, $ORAVIX_E2E_JOBS)")
    ap.add_argument("--alone-after", type=int, metavar="PID", action="append", default=[],
                    help="the tests that run alone start only once this process (another suite or a build "
                         "beside) has ended; may be given more than once")
    ap.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)  # a lane: test ids on stdin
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
    if args.fixtures:
        fixtures = Path(args.fixtures)
    elif args.probe:
        fixtures = Path(args.probe).parent
    elif args.exe:
        fixtures = Path(args.exe).parent / "tests" / "e2e"
    else:
        fixtures = REPO / "build" / "windows" / "tests" / "e2e"
    os.environ["ORAVIX_E2E_FIXTURES"] = str(fixtures.resolve())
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

    t0 = time.monotonic()
    if args.serve:
        return serve(tests)
    ok, counts = run_plan(tests, args)
    print(f"e2e total: {time.monotonic() - t0:.1f} s; artifacts in {harness.artifacts_root()}")
    passed, failed, skipped = counts
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or not ok or passed + failed + skipped == 0 else 0


def serve(tests: list) -> int:
    """A lane: runs the tests whose ids come on stdin, one a line, each as it comes, in this
    process's one Wine session; after each, the line "#done <outcome> <seconds> <id>" (outcome
    ok, fail or skip). At the end of its input: the session's timings and "N passed, ..."."""
    import harness
    by_id = {t.id(): t for t in tests}
    result = TimedResult(unittest.runner._WritelnDecorator(sys.stdout), True, 2)
    # The ids come on a descriptor of their own: no program a test starts may read them.
    ids = os.fdopen(os.dup(0))
    devnull = os.open(os.devnull, os.O_RDONLY)
    os.dup2(devnull, 0)
    os.close(devnull)
    result.startTestRun()
    try:
        if any(isinstance(t, harness.E2ETestCase) for t in tests):
            # Up before the first id comes: a lane kept for later is ready when its turn comes.
            t = time.monotonic()
            harness.shared_session()
            print(f"session up in {time.monotonic() - t:.1f} s", flush=True)
        for line in ids:
            test_id = line.strip()
            if not test_id:
                continue
            bad, skipped = len(result.failures) + len(result.errors), len(result.skipped)
            t = time.monotonic()
            test = by_id.get(test_id)
            if test is None:
                print(f"no test {test_id}")
                result.errors.append((None, f"no test {test_id}"))
            else:
                unittest.TestSuite([test]).run(result)
            outcome = ("fail" if len(result.failures) + len(result.errors) > bad
                       else "skip" if len(result.skipped) > skipped else "ok")
            print(f"#done {outcome} {time.monotonic() - t:.1f} {test_id}", flush=True)
    finally:
        result.stopTestRun()
        session = harness._shared
        harness.close_shared_session()
    result.printErrors()
    if session is not None:
        for k, v in session.timings.items():
            print(f"{k}: {v:.1f} s")
        print(f"probe questions: {session.probe_calls}; whole-session restarts after a test: {len(session.restarts)}")
        for why in session.restarts:
            print(f"  {why}")
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    print(f"{result.testsRun - failed - skipped} passed, {failed} failed, {skipped} skipped", flush=True)
    return 1 if failed else 0


DURATIONS = HERE / "durations.json"


def known_durations() -> dict[str, float]:
    """Seconds each test took on two loaded cores (durations.json, from a run's own
    durations.json in the artifacts); a test not in it counts as a minute."""
    try:
        return json.loads(DURATIONS.read_text())
    except (OSError, ValueError):
        return {}


def run_plan(tests: list, args) -> tuple[bool, list[int]]:
    """The tests that may run beside others in args.jobs lanes at once, each lane a process with a
    Wine session of its own, each lane taking the longest test left when it is free; then, once the
    lanes and the processes given by --alone-after have ended, the tests that run alone, one at a
    time with nothing else of the run going. Prints each lane's output, the plan and a table."""
    import harness
    known = known_durations()
    guess = lambda t: known.get(t.id(), 60.0)  # noqa: E731
    beside = sorted((t for t in tests if not runs_alone(t)), key=guess, reverse=True)
    alone = sorted((t for t in tests if runs_alone(t)), key=guess, reverse=True)
    jobs = max(1, args.jobs)
    print(f"plan: {len(beside)} tests in {min(jobs, len(beside))} lanes side by side "
          f"(about {sum(map(guess, beside)):.0f} s of tests), then {len(alone)} alone "
          f"(about {sum(map(guess, alone)):.0f} s)", flush=True)
    ran: list[tuple[str, str, str, float]] = []  # lane, outcome, id, seconds
    counts = [0, 0, 0]
    # The lane for the tests that run alone brings its session up now, idle till its turn.
    later = [lane_process(args)] if alone else []
    t = time.monotonic()
    try:
        ok = run_lanes(beside, min(jobs, len(beside)), "lane", args, ran, counts)
    except BaseException:
        for proc in later:
            proc.terminate()
            proc.wait(60)
        raise
    lanes_took = time.monotonic() - t
    for pid in args.alone_after:
        waited = time.monotonic()
        while alive(pid):
            time.sleep(0.5)
        print(f"waited {time.monotonic() - waited:.1f} s for process {pid} to end", flush=True)
    t = time.monotonic()
    ok = run_lanes(alone, 1 if alone else 0, "alone", args, ran, counts, started=later) and ok
    alone_took = time.monotonic() - t

    timed = {t.id() for t in tests if getattr(type(t), "judges_time", True)}
    print("==== plan: lane, outcome, wall seconds (known), judges time, test")
    for lane, outcome, test_id, took in ran:
        print(f"{lane:8} {outcome:4} {took:6.1f} ({known.get(test_id, 0):5.0f}) {'T' if test_id in timed else ' '}  {test_id}")
    print("==== lanes")
    print(f"{'lane':8} {'tests':>5} {'failed':>6} {'busy s':>7}")
    for lane in dict.fromkeys(r[0] for r in ran):
        mine = [r for r in ran if r[0] == lane]
        print(f"{lane:8} {len(mine):5} {sum(r[1] == 'fail' for r in mine):6} {sum(r[3] for r in mine):7.1f}")
    print(f"side by side {lanes_took:.1f} s, alone {alone_took:.1f} s")
    root = harness.artifacts_root()
    (root / "durations.json").write_text(json.dumps({r[2]: round(r[3], 1) for r in ran}, indent=1, sort_keys=True)
                                         + "\n")
    sys.stdout.flush()
    return ok, counts


def lane_process(args) -> subprocess.Popen:
    """A lane: run_all.py --serve with this run's tools, its ids on its stdin."""
    forward = [sys.executable, str(Path(__file__).resolve()), "--serve"]
    for opt, var in (("--exe", "ORAVIX_E2E_EXE"), ("--probe", "ORAVIX_E2E_PROBE"), ("--standin", "ORAVIX_E2E_STANDIN"),
                     ("--task", "ORAVIX_E2E_TASK"), ("--reference", "ORAVIX_E2E_REFERENCE"),
                     ("--fixtures", "ORAVIX_E2E_FIXTURES"), ("--artifacts", "ORAVIX_E2E_ARTIFACTS")):
        if os.environ.get(var):
            forward += [opt, os.environ[var]]
    forward += (["--fresh-prefix"] if args.fresh_prefix else []) + (["--keep"] if args.keep else [])
    forward += [arg for p in args.patterns or [] for arg in ("-k", p)]
    return subprocess.Popen(forward, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, bufsize=1, preexec_fn=_end_with_parent)


def run_lanes(tests: list, lanes: int, name: str, args, ran: list, counts: list[int],
              started: list[subprocess.Popen] | None = None) -> bool:
    """Runs tests in `lanes` worker processes (run_all.py --serve; `started` ones first), each its
    own Wine session; a free lane takes the next of tests (longest first). Each finished test is
    said as it ends; each lane's whole output is printed once all have ended."""
    import queue
    import re
    import threading
    if not tests or not lanes:
        return True
    started = list(started or [])
    todo: "queue.Queue[str]" = queue.Queue()
    for t in tests:
        todo.put(t.id())
    lock = threading.Lock()
    outputs: list[list[str]] = [[] for _ in range(lanes)]
    codes: list[int | None] = [None] * lanes
    t0 = time.monotonic()

    def lane(n: int) -> None:
        label = f"{name}{n + 1}" if lanes > 1 or name == "lane" else name
        proc = started[n] if n < len(started) else lane_process(args)
        procs.append(proc)
        current = None

        def give() -> bool:
            nonlocal current
            try:
                current = todo.get_nowait()
            except queue.Empty:
                current = None
                proc.stdin.close()
                return False
            try:
                proc.stdin.write(current + "\n")
                proc.stdin.flush()
            except OSError:  # the lane has ended: another takes it
                todo.put(current)
                current = None
                return False
            return True

        try:
            give()
            for line in proc.stdout:
                outputs[n].append(line)
                if lanes == 1:
                    print(said(label, line), end="", flush=True)  # one lane: its output as it comes
                m = re.match(r"^#done (\w+) ([\d.]+) (\S+)$", line)
                if m:
                    with lock:
                        ran.append((label, m.group(1), m.group(3), float(m.group(2))))
                        print(f"[{time.monotonic() - t0:6.0f} s] {label}: {m.group(1)} {float(m.group(2)):.1f} s "
                              f"{m.group(3)}", flush=True)
                    give()
        finally:
            codes[n] = proc.wait()
            if current is not None and not any(r[2] == current for r in ran):
                with lock:  # the lane ended in the midst of a test
                    ran.append((label, "fail", current, 0.0))

    procs: list[subprocess.Popen] = []
    threads = [threading.Thread(target=lane, args=(n,), daemon=True) for n in range(lanes)]
    try:
        for th in threads:
            th.start()
        for th in threads:
            th.join()
    except BaseException:
        for proc in procs:  # each ends its own session on SIGTERM
            if proc.poll() is None:
                proc.terminate()
        for proc in procs:
            try:
                proc.wait(60)
            except subprocess.TimeoutExpired:
                proc.kill()
        raise
    ok = True
    for n in range(lanes):
        text = "".join(outputs[n])
        label = f"{name}{n + 1}" if lanes > 1 or name == "lane" else name
        print(f"==== {label} (exit {codes[n]})")
        if lanes > 1:
            print("".join(said(label, line) for line in outputs[n]), end="" if text.endswith("\n") else "\n")
        m = re.findall(r"^(\d+) passed, (\d+) failed, (\d+) skipped$", text, re.M)
        if m:
            for i, v in enumerate(m[-1]):
                counts[i] += int(v)
        else:
            counts[1] += 1
        ok = ok and codes[n] == 0
    # Tests no lane took (every lane ended early) count as failed.
    while not todo.empty():
        test_id = todo.get()
        ran.append((name, "fail", test_id, 0.0))
        counts[1] += 1
        ok = False
    sys.stdout.flush()
    return ok


def said(label: str, line: str) -> str:
    """A lane's line as the run prints it: its own count named as the lane's, so that only the
    run's last line reads as the run's count (scripts/test.sh takes the last such line)."""
    import re
    return f"{label}: {line}" if re.match(r"^\d+ passed, \d+ failed", line) else line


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


def runs_alone(test) -> bool:
    """Whether a test judges a figure others' load could move (CPU, memory), and so runs with
    nothing else of the run going. E2ETestCase says runs_alone = False; a class may say True;
    a module that failed to load runs alone."""
    return getattr(type(test), "runs_alone", True)


if __name__ == "__main__":
    sys.exit(main())
