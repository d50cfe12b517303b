#!/usr/bin/env bash
# Starts a match from the build tree. With a display it opens the game's window; without one
# it runs a headless match demo ("Jogador 01" drives, aims and fires from a script, the
# computers play their turns) and saves screenshots. Extra options go to the game.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$here/.." && pwd)/build/default"
game="$build/game/shellcast"
if [ ! -x "$game" ]; then
  echo "play: $game is not built; run: cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" --data "$build" --match "$@"
fi
shots="$build/demo-screenshots"
rm -rf "$shots" && mkdir -p "$shots"
echo "play: no display found; running the headless match demo (2400 frames at 60 per second)."
"$game" --data "$build" --match --headless --fixed-frame-time 0.0166667 --frames 2400 --seed 4 \
  --input "$here/match-demo.input" --screenshot-every 120 "$shots" "$@"
echo "play: screenshots of the demo are in $shots; the log is $build/debug.log"
