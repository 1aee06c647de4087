#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: the native unit and
# scenario tests (ctest), the end-to-end tests of oravix.exe under Wine
# and Xvfb, then the release's (tests/release). Ends with one line: N passed, N failed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

passed=0
failed=0
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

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

echo "== native build and tests"
if cmake --preset native >/dev/null && cmake --build --preset native; then
    ctest --preset native 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    # "100% tests passed, 0 tests failed out of 42"
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -n "$line" ]; then
        total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
        bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
        count $((total - bad)) "$bad"
    else
        status=1; count 0 1
    fi
else
    echo "native build failed"; status=1; count 0 1
fi

echo "== windows build and end-to-end tests"
if cmake --preset windows >/dev/null && cmake --build --preset windows; then
    python3 tests/e2e/run_all.py --exe build/windows/oravix.exe --probe build/windows/tests/e2e/probe.exe \
        --standin build/windows/tests/e2e/standin.exe --task build/windows/tests/e2e/task.exe \
        --reference build/windows/tests/e2e/dialog_churn.exe --artifacts build/e2e-artifacts 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    count_summary
else
    echo "windows build failed"; status=1; count 0 1
fi

echo "== release: two builds compared, installed and removed under Wine"
probe=build/windows/tests/e2e/probe.exe
[ -f "$probe" ] && probe_arg=(--probe "$probe") || probe_arg=()
python3 tests/release/test_release.py "${probe_arg[@]}" --artifacts build/release-artifacts 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count_summary

echo "$passed passed, $failed failed"
exit $status
