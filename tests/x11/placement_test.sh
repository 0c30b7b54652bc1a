#!/usr/bin/env bash
# Where vorlund opens in a 1280 x 1024 Xvfb screen (no window manager, so no frame and no panels): centred,
# and at a scale factor that makes the window wider than the screen, with its top-left corner on screen.
#   placement_test.sh PATH_TO_VORLUND
set -euo pipefail

bin=${1:?usage: placement_test.sh PATH_TO_VORLUND}
source "$(dirname "$0")/x11_session.sh"
start_xvfb

# scale factor | expected upper-left corner in screen pixels
cases=(
  "1|296 270"
  "2|0 28"
)
problems=0
for entry in "${cases[@]}"; do
  scale=${entry%%|*}
  expected=${entry#*|}
  QT_SCALE_FACTOR=$scale start_app "$bin"
  id=$(find_window)
  geometry=$(xwininfo -id "$id")
  corner="$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry") $(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")"
  if [[ $corner != "$expected" ]]; then
    echo "FAIL: at scale factor $scale the window opened at $corner, expected $expected" >&2
    problems=$((problems + 1))
  fi
  close_and_check_exit "$id"
done
[[ $problems -eq 0 ]] || exit 1
echo "placement: centred at scale 1, top-left corner on screen at scale 2"
