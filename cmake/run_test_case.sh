#!/bin/sh
# Test launcher: runs a GoogleTest executable; a run of one case (--gtest_filter=NAME, as
# CTest starts each case) happens in a directory of its own named after the case, so that
# cases running in parallel never share "debug.log" or other files in the working directory.
for arg in "$@"; do
  case $arg in
    --gtest_filter=*) case_dir=${arg#--gtest_filter=} ;;
  esac
done
if [ -n "${case_dir:-}" ]; then
  mkdir -p "$case_dir" && cd "$case_dir" || exit 1
fi
exec "$@"
