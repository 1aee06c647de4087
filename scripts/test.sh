#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: the native unit and
# scenario tests (ctest), the end-to-end tests of oravix.exe under Wine
# and Xvfb, and the release's (tests/release, run beside the builds). Ends with one line: N passed, N failed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

passed=0
failed=0
status=0
log=$(mktemp)
release_log=$(mktemp)
native_log=$(mktemp)
trap 'kill "${release_pid:-}" "${native_pid:-}" 2>/dev/null; rm -f "$log" "$release_log" "$native_log"' EXIT

# Adds the counts of a summary line to the totals.
count() { # passed failed
    passed=$((passed + $1))
    failed=$((failed + $2))
}

# Adds the counts of the log's last "12 passed, 0 failed, 1 skipped" line; none is a failure.
count_summary() {
    local line
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
    if [ -n "$line" ]; then
        count "$(sed -E 's/^([0-9]+) passed.*/\1/' <<<"$line")" "$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")"
    else
        status=1; count 0 1
    fi
}

# The release's test builds in folders of its own and runs Wine in a session of its own: it
# goes beside the builds and the end-to-end tests' lanes; the tests that run alone wait for
# it to end (run_all.py --alone-after). Its own probe is built into build/e2e-tools.
python3 tests/release/test_release.py --artifacts build/release-artifacts >"$release_log" 2>&1 &
release_pid=$!

# The windows build first: the end-to-end lanes start on it while the native build and tests
# run beside them (their output is shown after the end-to-end tests').
echo "== windows build"
windows_ok=0
cmake --preset windows >/dev/null && cmake --build --preset windows && windows_ok=1

(
    if cmake --preset native >/dev/null && cmake --build --preset native; then
        ctest --preset native
    else
        echo "native build failed"
        exit 1
    fi
) >"$native_log" 2>&1 &
native_pid=$!

echo "== end-to-end tests"
if [ "$windows_ok" -eq 1 ]; then
    # Three lanes at once, a Wine session each; then the tests that run alone, one at a time,
    # once the release's test and the native build and tests have ended.
    python3 tests/e2e/run_all.py --exe build/windows/oravix.exe --probe build/windows/tests/e2e/probe.exe \
        --standin build/windows/tests/e2e/standin.exe --task build/windows/tests/e2e/task.exe \
        --reference build/windows/tests/e2e/dialog_churn.exe --fixtures build/windows/tests/e2e \
        --artifacts build/e2e-artifacts \
        --jobs 3 --alone-after "$release_pid" --alone-after "$native_pid" 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    count_summary
else
    echo "windows build failed"; status=1; count 0 1
fi

echo "== native build and tests (run beside the end-to-end lanes)"
wait "$native_pid"
native_rc=$?
native_pid=
cat "$native_log"
[ "$native_rc" -eq 0 ] || status=1
# "100% tests passed, 0 tests failed out of 42"
line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$native_log" | tail -n 1)
if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    count $((total - bad)) "$bad"
else
    status=1; count 0 1
fi

echo "== release: two builds compared, installed and removed under Wine (run beside the builds)"
wait "$release_pid"
release_rc=$?
release_pid=
[ "$release_rc" -eq 0 ] || status=1
cp "$release_log" "$log"
cat "$log"
count_summary

echo "$passed passed, $failed failed"
exit $status
