#!/usr/bin/env bash
# Starts the game from the build tree. With a display it opens the game's window; without one
# it runs a short headless demo (a scripted drive, aim, charge and shot) and saves screenshots.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$here/.." && pwd)/build/default"
game="$build/game/shellcast"
if [ ! -x "$game" ]; then
  echo "play: $game is not built; run: cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" --data "$build" "$@"
fi
shots="$build/demo-screenshots"
rm -rf "$shots" && mkdir -p "$shots"
echo "play: no display found; running the headless demo (600 frames at 60 per second)."
"$game" --data "$build" --headless --fixed-frame-time 0.0166667 --frames 600 \
  --input "$here/demo.input" --screenshot-every 60 "$shots" "$@"
echo "play: screenshots of the demo are in $shots; the log is $build/debug.log"
