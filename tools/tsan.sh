#!/usr/bin/env bash
# Builds the tree with ThreadSanitizer into build-tsan/ and runs the tests of
# the engine (settings, audio, board, remote) and of the main window under it,
# with the suppressions of tests/tsan.supp (uninstrumented Qt libraries only).
# Each report goes to build-tsan/tsan-logs/; the script fails when a test
# fails or when any report remains.
#   tools/tsan.sh            those areas
#   tools/tsan.sh all        every test
#   tools/tsan.sh REGEX      the tests whose name matches (ctest -R)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-3}

export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/root}/.cache/ccache}"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVIN_TSAN=ON -DQUORVIN_SANITIZE=OFF

case "${1:-}" in
    "") pattern='^(settings|audio|board|remote|main)\.' ;;
    all) pattern='.' ;;
    *) pattern=$1 ;;
esac

# Only what the chosen tests need (the programs a test starts come with it),
# never the benchmarks. A test split into parts (name.1, name.2, name.parts)
# is one target.
targets=$(cd build-tsan && ctest -N -R "$pattern" |
    sed -n 's/^ *Test *#[0-9]*: \([a-z]*\)\.\(tst_[a-z0-9_]*\)\(\.[a-z0-9]*\)\{0,1\}$/\1_\2/p' | sort -u)
# shellcheck disable=SC2086 # one word per target
cmake --build build-tsan -j"$jobs" --target Quorvin $targets

logs=$root/build-tsan/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen
export QUORVIN_NO_REALTIME=1
# die_after_fork=0: a few tests start helper processes from a threaded test.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=0 second_deadlock_stack=1 die_after_fork=0 log_path=$logs/report"

status=0
(cd build-tsan && ctest --output-on-failure -j"$jobs" -R "$pattern") || status=$?

if compgen -G "$logs/report.*" > /dev/null; then
    echo "ThreadSanitizer reports (one file per process) in $logs:"
    grep -h '^SUMMARY: ThreadSanitizer' "$logs"/report.* | sort | uniq -c | sort -rn
    status=1
else
    echo "No ThreadSanitizer report."
fi
exit "$status"
