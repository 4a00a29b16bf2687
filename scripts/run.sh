#!/usr/bin/env bash
# Installs what Velmora needs, builds it (Release, build-release/) and starts it.
# Without a display it runs under Xvfb, saves a screenshot of what shows once
# start-up is over and prints where the picture is.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-release"
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target velmora velmora_demo -j "$(nproc)"

BIN="$BUILD/bin/velmora"
if [ -n "${DISPLAY:-}" ]; then
  exec "$BIN" "$@"
fi

SHOT="$BUILD/velmora-screenshot.png"
rm -f "$SHOT" "${SHOT%.png}-splash.png"
echo "No display: starting Velmora under Xvfb"
xvfb-run -a -s "-screen 0 1280x800x24" "$BIN" --screenshot "$SHOT" "$@" </dev/null
if [ ! -s "$SHOT" ]; then
  echo "no screenshot was written" >&2
  exit 1
fi
echo "Screenshot of Velmora after start-up: $SHOT"
[ -s "${SHOT%.png}-splash.png" ] && echo "Screenshot with the splash still up: ${SHOT%.png}-splash.png"
exit 0
