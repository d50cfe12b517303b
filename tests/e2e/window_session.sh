# Shared by the window tests run under xvfb-run, sourced with the test's arguments GAME and
# DATA_DIR: sets $game, $data and a scratch directory $work, stops a game left running
# ($game_pid) and removes $work on exit, and gives fail, wait_for_display and game_window.
game=$1
data=$2
work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Returns once the X server answers, so that a game started next finds its display; fails the
# test when it has not answered within 10 seconds.
wait_for_display() {
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the X server at $DISPLAY does not answer"
}

# Prints the id of the game's window once it shows (the X server of a test shows no other
# window); prints nothing when it has not appeared within 20 seconds.
game_window() {
  local window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^KZT Shellcast beta$' 2>/dev/null |
      head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
