#!/usr/bin/env bash
# Starts the game from the build tree: in a window when a display is available, otherwise a
# short headless demo.
set -euo pipefail
build="$(dirname "$0")/../build/default"
if [ ! -x "$build/game/shellcast" ]; then
  echo "The game is not built yet; what is built so far:"
  find "$build" -maxdepth 3 -type f -executable -not -path '*/CMakeFiles/*' | sort
  exit 0
fi
exec "$build/game/shellcast" "$@"
