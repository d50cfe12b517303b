#!/bin/sh
# Fails when an object file of the game defines writable data of its own at namespace scope:
# the game keeps its state in objects. Compiler-generated data (type information, the stream
# initialiser of <iostream>) and the statics that the command-line library's headers define
# are not the game's.
status=0
for object in "$@"; do
  found=$(nm -C "$object" | awk '$2 ~ /^[bBdD]$/' | grep -v -e ' CLI::' -e ' typeinfo ' -e ' std::__ioinit$' || true)
  if [ -n "$found" ]; then
    echo "$object defines writable data:"
    echo "$found"
    status=1
  fi
done
exit $status
