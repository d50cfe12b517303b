#!/usr/bin/env bash
# The game's window taken away by another X client, as `xdotool windowclose` (the window
# destroyed) and `xdotool windowkill` (the game's connection cut) do: the game shuts down as on
# Escape, exit status 0, its dumps written and debug.log closed.
# Usage (under xvfb-run): window_closed_from_outside_test.sh GAME DATA_DIR
set -euo pipefail
source "$(dirname "$0")/window_session.sh"

for action in windowclose windowkill; do
  dir=$work/$action
  # A directory of its own for the game's debug.log, with the build's data.
  mkdir -p "$dir"
  ln -s "$data/Data" "$dir/Data"
  wait_for_display
  # A game that does not end by itself is stopped after a minute.
  timeout 60 "$game" --data "$dir" --dump-state "$dir/state.json" &
  game_pid=$!
  window=$(game_window)
  [ -n "$window" ] || fail "$action: the game's window did not appear"
  sleep 1
  xdotool "$action" "$window"
  status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$action: the game ended with status $status"
  [ -s "$dir/state.json" ] || fail "$action: no state dump"
  tail -n 2 "$dir/debug.log" | head -n 1 | grep -q "Debug.log encerrado em" ||
    fail "$action: debug.log was not closed"
  echo "$action: the game shut down as on Escape"
done
