#!/bin/sh
# Fails when an object file of the game defines writable data of its own at namespace scope:
# the game keeps its state in objects. Not the game's: compiler-generated data (type
# information, the stream initialiser of <iostream>, the address sanitizer's ODR markers),
# the statics that the command-line library's headers define, and constants that are only
# written while the program is loaded (.data.rel.ro: pointers to string literals).
status=0
for object in "$@"; do
  found=$(nm --format=sysv -C "$object" |
    awk -F'|' '$3 ~ /^ *[bBdD] *$/ && $7 !~ /^\.data\.rel\.ro/ { sub(/ +$/, "", $1); print $1 }' |
    grep -v -e '^CLI::' -e '^typeinfo ' -e '^std::__ioinit$' -e '^__odr_asan\.' || true)
  if [ -n "$found" ]; then
    echo "$object defines writable data:"
    echo "$found"
    status=1
  fi
done
exit $status
