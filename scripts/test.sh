#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: native unit and scenario
# tests, then the end-to-end tests of oravix.exe under Wine and Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

passed=0
failed=0
status=0

run_suite() { # preset
    local preset=$1 log
    log=$(mktemp)
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || { echo "build of $preset failed"; status=1; failed=$((failed + 1)); return; }
    ctest --preset "$preset" 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    # "100% tests passed, 0 tests failed out of 42"
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    if [ -n "$line" ]; then passed=$((passed + total - bad)); failed=$((failed + bad)); else status=1; failed=$((failed + 1)); fi
    rm -f "$log"
}

run_suite native
run_suite windows

echo "$passed passed, $failed failed"
exit $status
