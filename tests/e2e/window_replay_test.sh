#!/usr/bin/env bash
# A window session recorded and replayed: the game opened in a real window on the X server of
# xvfb-run and played with xdotool (pointer moves, keys held, a click, Escape) while it records
# its input; the recording replayed headless ends in the same state and mask dumps.
# Usage (under xvfb-run): window_replay_test.sh GAME DATA_DIR
set -euo pipefail
source "$(dirname "$0")/window_session.sh"

wait_for_display
# A session that does not end by itself is stopped after two minutes.
timeout 120 "$game" --data "$data" --record "$work/window.script" \
  --dump-state "$work/window.json" --dump-mask "$work/window.pgm" &
game_pid=$!

window=$(game_window)
[ -n "$window" ] || fail "the game's window did not appear"
xdotool windowfocus --sync "$window"
sleep 1

hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
xdotool mousemove --window "$window" 320 240
hold Right 0.8
hold Up 0.4
hold space 1.0
sleep 1
xdotool mousemove --window "$window" 280 70
xdotool mousedown 1
sleep 0.4
xdotool mouseup 1
sleep 0.3
hold Escape 0.3
wait "$game_pid" || fail "the window session did not end with Escape"
game_pid=""

recording=$work/window.script
for line in "key down 205" "key up 205" "key down 57" "button down 0" "mouse 280 70" \
    "key down 01"; do
  grep -q " $line\$" "$recording" || fail "the recording lacks '$line'"
done

"$game" --data "$data" --headless --input "$recording" \
  --dump-state "$work/replay.json" --dump-mask "$work/replay.pgm" ||
  fail "the replay did not run"
cmp "$work/window.json" "$work/replay.json" || fail "the replayed state differs"
cmp "$work/window.pgm" "$work/replay.pgm" || fail "the replayed mask differs"
echo "window session of $(grep -c ' dt ' "$recording") frames replayed to the same dumps"
