#!/usr/bin/env bash
# Benchmark (not a test; CI does not run it): what oravix.exe costs at start-up
# and at rest against a bare window program and a one-label clock, under Wine, and
# how late its power call comes after its moment.
#   bash scripts/bench.sh [--runs N] [--rest SECONDS] [--fires N]    (defaults: 5 runs, 60 s at rest, 3 firings)
# Takes about runs x 9 x (rest + 10 s), and fires x 2 x 15 s. See tests/perf/bench.py.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# The X watcher is a host program.
if ! dpkg-query -W -f='${Status}' libx11-dev 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends gcc libx11-dev >/dev/null
fi

cmake --preset windows >/dev/null
cmake --build --preset windows --target oravix oravix_e2e_probe oravix_e2e_job >/dev/null
out=build/perf
mkdir -p "$out"
# The yardsticks are built as oravix.exe is: same compiler, static, stripped.
for p in floor clock; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -Os -municode -mwindows -static -s -o "$out/$p.exe" "tests/perf/$p.cpp"
done
(cd tests/perf && x86_64-w64-mingw32-windres themed.rc -O coff -o "../../$out/themed.res")
x86_64-w64-mingw32-g++-posix -std=c++20 -Os -municode -mwindows -static -s -o "$out/themed.exe" tests/perf/themed.cpp \
    "$out/themed.res" -lcomctl32
# What /after and /idle watch: the e2e tests' watch target, at rest.
gcc -O2 -o "$out/mapwatch" tests/perf/mapwatch.c -lX11

python3 tests/perf/bench.py --exe build/windows/oravix.exe --floor "$out/floor.exe" --clock "$out/clock.exe" --themed "$out/themed.exe" \
    --target build/windows/tests/e2e/job.exe --probe build/windows/tests/e2e/probe.exe --watcher "$out/mapwatch" "$@"
