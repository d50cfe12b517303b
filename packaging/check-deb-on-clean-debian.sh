#!/usr/bin/env bash
# The game's .deb on a clean Debian: a minimal bookworm tree made with debootstrap (or an
# existing one given as ROOT), the package installed with apt-get as a user would, and the game
# run headless from /tmp. Needs root and the network; too slow for CI, run by hand:
#   sudo packaging/check-deb-on-clean-debian.sh build/default/shellcast_0.1_amd64.deb [ROOT]
set -euo pipefail
deb=$(realpath "$1")
root=${2:-}
if [ -z "$root" ]; then
  root=$(mktemp -d)
  trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$root"' EXIT
else
  trap 'umount "$root/proc" 2>/dev/null || true' EXIT
fi
if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
chroot "$root" /bin/bash -euo pipefail -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "/tmp/'"$(basename "$deb")"'"
  cd /tmp
  shellcast --headless --frames 10
  echo "shellcast exited with 0"
  if grep -a "WARNING\|ERRO" debug.log; then echo "the game did not find its data" >&2; exit 1; fi
  echo "debug.log in /tmp, no warnings"'
