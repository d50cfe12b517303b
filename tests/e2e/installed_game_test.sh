#!/usr/bin/env bash
# The installed tree as a player meets it: `cmake --install` into a temporary prefix, every
# installed file in its place, and the installed game run from a directory without data,
# finding the installed data, writing debug.log where it was started, and taking a user's data
# directory before the installed one.
# Usage: installed_game_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/shellcast bin/kpf bin/mapmaker share/shellcast/Data/gfx.kpf \
    "share/shellcast/Data/Mapas/Mapa Teste.map" share/applications/shellcast.desktop \
    share/icons/hicolor/48x48/apps/shellcast.png share/icons/hicolor/256x256/apps/shellcast.png \
    share/man/man6/shellcast.6.gz share/man/man1/kpf.1.gz share/man/man1/mapmaker.1.gz \
    lib/cmake/ShellcastEngine/ShellcastEngineConfig.cmake lib/pkgconfig/shellcast-engine.pc \
    include/shellcast/engine/sprite_batch.h include/shellcast/platform/window/window.h; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
file "$prefix/share/icons/hicolor/48x48/apps/shellcast.png" | grep -q "48 x 48" ||
  fail "the small icon is not 48 x 48"

# A player's machine: no data in the working directory, a home of its own.
export HOME=$work/home
unset XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$work/elsewhere" "$HOME"
cd "$work/elsewhere"
"$prefix/bin/shellcast" --headless --frames 10 || fail "the installed game exited with $?"
[ -s debug.log ] || fail "no debug.log in the directory the game was started in"
if grep -a -q "WARNING\|ERRO" debug.log; then
  fail "the installed game did not find its data: $(grep -a 'WARNING\|ERRO' debug.log)"
fi
"$prefix/bin/shellcast" --help | grep -q 'XDG_DATA_HOME/shellcast' || fail "--help does not say where"
zcat "$prefix/share/man/man6/shellcast.6.gz" | grep -q 'headless' ||
  fail "the manual page lacks the options"

# A user's data directory comes before the installed data: a broken package there is noticed.
mkdir -p "$HOME/.local/share/shellcast/Data"
echo "not a package" >"$HOME/.local/share/shellcast/Data/gfx.kpf"
rm debug.log
"$prefix/bin/shellcast" --headless --frames 10 || true
grep -a -q "gfx.kpf" debug.log || fail "the user's data directory was not used"
echo "installed game: ok"
