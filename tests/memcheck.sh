#!/usr/bin/env bash
# memcheck.sh VALGRIND INPUT COMMAND...
# Runs COMMAND under valgrind's memcheck with INPUT (printf %b escapes) on its
# standard input. Fails on any memory error and on any definite or indirect
# leak, as well as when COMMAND itself fails.
set -uo pipefail
valgrind=$1 input=$2
shift 2
printf '%b' "$input" | "$valgrind" --tool=memcheck --quiet --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect --track-origins=yes \
  --child-silent-after-fork=yes "$@"
status=$?
case $status in
  0) echo "memcheck: no error, no leak" ;;
  99) echo "memcheck: errors or leaks (see above)" ;;
  *) echo "memcheck: the command failed with status $status" ;;
esac
exit $status
