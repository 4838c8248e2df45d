#!/usr/bin/env bash
# Installs what is missing, builds a Release build into build-release/ and
# starts Quorvin. JOBS sets the number of parallel build jobs (all cores
# by default): JOBS=2 ./run.sh
set -euo pipefail
cd "$(dirname "$0")"

# Quorvin opens a window. Without a display Qt aborts it ("no Qt platform
# plugin could be initialized") only after the whole build: say so first.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: Quorvin opens a window, and no display is set (DISPLAY, WAYLAND_DISPLAY)." >&2
    echo "Start it in an X or Wayland session, or without a window: QT_QPA_PLATFORM=offscreen ./run.sh" >&2
    exit 1
fi

source tools/ensure-packages.sh
ensure_packages

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUORVIN_BUILD_TESTS=OFF
cmake --build build-release -j"${JOBS:-$(nproc)}"

if [ ! -x build-release/Quorvin ]; then
    echo "Built the libraries. The program window (Quorvin) is not built yet, so there is nothing to start."
    exit 0
fi
exec build-release/Quorvin "$@"
