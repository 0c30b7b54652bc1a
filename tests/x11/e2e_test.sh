#!/usr/bin/env bash
# Drives a built vorlund in Xvfb like a user: checks the fixed 688 x 483 window and its icon, clicks the
# button, presses Alt+C, checks the digit rows and the plot of runs 1 and 2 from the pixels, then closes the
# window.
#   e2e_test.sh PATH_TO_VORLUND
# With VORLUND_SCREENSHOT=FILE it also saves the window after the first click as PNG.
set -euo pipefail

bin=${1:?usage: e2e_test.sh PATH_TO_VORLUND}
[[ -x $bin ]] || { echo "FAIL: $bin is not an executable" >&2; exit 1; }
source "$(dirname "$0")/x11_session.sh"

start_xvfb
# The measurement hooks' variables, which the program must ignore: obeyed, it would click itself and quit.
VORLUND_AUTOCLICK=3 VORLUND_EXIT_AFTER_PAINT=1 start_app "$bin"
id=$(find_window)

geometry=$(xwininfo -id "$id")
width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
[[ $width == 688 && $height == 483 ]] || fail "client area is $width x $height, expected 688 x 483"

hints=$(xprop -id "$id" WM_NORMAL_HINTS)
grep -q 'program specified minimum size: 688 by 483$' <<<"$hints" &&
  grep -q 'program specified maximum size: 688 by 483$' <<<"$hints" ||
  fail "the size hints do not fix the window at 688 x 483: $hints"

# Whole output first: grep -q stops at its first match and xprop, with 63 KB of pictures still to write,
# would then die of SIGPIPE, which pipefail turns into a failure.
icons=$(xprop -id "$id" -notype _NET_WM_ICON)
# Qt hands the window system each of our sizes but 256 x 256.
for size in 48 64 128; do
  grep -q "Icon ($size x $size)" <<<"$icons" || fail "the window has no $size x $size icon"
done

capture "$id" "$x11_work/start.ppm"
python3 "$x11_dir/plot_check.py" blank "$x11_work/start.ppm" || fail "the window at start-up is wrong"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after its first paint"

# Centre of the button at (296, 408), 89 x 25.
xdotool mousemove --sync --window "$id" 340 420 click 1
capture "$id" "$x11_work/run1.ppm" "$x11_work/start.ppm"
if [[ -n ${VORLUND_SCREENSHOT:-} ]]; then convert "$x11_work/run1.ppm" -strip "png:$VORLUND_SCREENSHOT"; fi
python3 "$x11_dir/plot_check.py" run 1 "$x11_work/run1.ppm" || fail "the window after the first click is wrong"

# No window manager hands out focus here, so give it to the window before the keyboard accelerator.
xdotool windowfocus --sync "$id"
xdotool key alt+c
capture "$id" "$x11_work/run2.ppm" "$x11_work/run1.ppm"
python3 "$x11_dir/plot_check.py" run 2 "$x11_work/run2.ppm" "$x11_work/run1.ppm" ||
  fail "the window after Alt+C is wrong"

close_and_check_exit "$id"
echo "x11 e2e: window, button, Alt+C, digit rows, plots of runs 1 and 2 and exit status all as expected"
