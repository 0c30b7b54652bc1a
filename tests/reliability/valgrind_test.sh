#!/usr/bin/env bash
# The program under valgrind's memcheck on the offscreen platform for 50 runs: no invalid read or write, no
# use of an uninitialised value, no definite leak. The suppressions cover only what system libraries keep.
# Usage: valgrind_test.sh MEASURED_PROGRAM SUPPRESSIONS (the program built with its measurement hooks)
set -euo pipefail
program=$1
suppressions=$2
clicks=50
log=$(mktemp)
output=$(mktemp)
trap 'rm -f "$log" "$output"' EXIT

export QT_QPA_PLATFORM=offscreen VORLUND_AUTOCLICK=$clicks
status=0
valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes --num-callers=40 \
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --suppressions="$suppressions" --log-file="$log" "$program" >"$output" 2>&1 || status=$?

if [ $status -ne 0 ]; then
  cat "$log"
  echo "FAIL: memcheck reported errors (exit status $status)"
  exit 1
fi
# Without the runs the check above proves little: the program reports how often the button's handler ran.
report=$(cat "$output")
if ! grep -qx "vorlund: $clicks runs" <<<"$report"; then
  echo "$report"
  echo "FAIL: the button's handler did not run $clicks times"
  exit 1
fi
grep 'ERROR SUMMARY' "$log"
