#!/usr/bin/env bash
# Drives the channel lab in Xvfb like a user: presses the main window's button, opens the lab with Ctrl+L,
# moves the SNR slider from the keyboard and checks the lab's picture changed, closes the lab, and checks
# the main window's pixels are what they were before the lab opened.
#   lab_test.sh PATH_TO_VORLUND
# With VORLUND_LAB_SCREENSHOT=FILE it also shows every view at once, runs a BER sweep and saves the lab
# as PNG; with VORLUND_LAB_HEAD_SCREENSHOT=FILE as well, then goes back to tabs (Alt+A), shows the head and
# equalizer (Alt+6) and saves that too; with VORLUND_LAB_DENSITY_SCREENSHOT=FILE, the density explorer
# (Alt+7) in its BER mode after a sweep, and with VORLUND_LAB_FOM_SCREENSHOT=FILE as well, first in its FoM mode;
# with VORLUND_LAB_LORENTZIAN_SCREENSHOT=FILE, every view at once on the Lorentzian head's channel.
set -euo pipefail

bin=${1:?usage: lab_test.sh PATH_TO_VORLUND}
[[ -x $bin ]] || { echo "FAIL: $bin is not an executable" >&2; exit 1; }
source "$(dirname "$0")/x11_session.sh"

# Waits up to 20 s for the lab window to be gone.
wait_lab_closed() {
  local ids _
  for _ in $(seq 100); do
    ids=$(xdotool search --onlyvisible --name '^Vorlund Channel Lab$' 2>/dev/null || true)
    [[ -z $ids ]] && return
    sleep 0.2
  done
  fail "the lab window is still shown 20 s after it was closed"
}

# Waits up to 90 s for a picture that stays the same for three captures a second apart (a sweep settles).
settle() {
  local id=$1 out=$2 last="$x11_work/settle.ppm" same=0 _
  rm -f "$last"
  for _ in $(seq 90); do
    sleep 1
    import -window "$id" "ppm:$out" 2>>"$x11_work/import.log" || continue
    if [[ -f $last ]] && cmp -s "$out" "$last"; then
      same=$((same + 1))
      [[ $same -ge 2 ]] && return
    else
      same=0
    fi
    cp "$out" "$last"
  done
  fail "the lab did not settle within 90 s"
}

# Fails unless the window lies wholly on the 1280 x 1024 screen.
check_on_screen() {
  local id=$1 info x y w h
  info=$(xwininfo -id "$id")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  ((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) ||
    fail "the lab window (${w} x ${h} at ${x},${y}) does not fit the 1280 x 1024 screen"
}

start_xvfb
start_app "$bin"
main=$(find_window)
capture "$main" "$x11_work/start.ppm"

# Centre of the button at (296, 408), 89 x 25.
xdotool mousemove --sync --window "$main" 340 420 click 1
capture "$main" "$x11_work/run1.ppm" "$x11_work/start.ppm"
xdotool windowfocus --sync "$main"
capture "$main" "$x11_work/before.ppm"

xdotool key ctrl+l
lab=$(find_window 'Vorlund Channel Lab')
xdotool windowfocus --sync "$lab"
capture "$lab" "$x11_work/lab.ppm"
check_on_screen "$lab"

# Alt+S puts the focus on the SNR slider; Page Up raises it by 1 dB a press.
xdotool key alt+s
xdotool key Prior Prior Prior
capture "$lab" "$x11_work/lab-snr.ppm" "$x11_work/lab.ppm"

if [[ -n ${VORLUND_LAB_SCREENSHOT:-} ]]; then
  # Every view at once (Alt+A), then a sweep (Alt+R starts it) left to finish.
  xdotool key alt+a
  sleep 1  # the views move into their tiles before the sweep's button takes the key
  check_on_screen "$lab"
  # A laptop's screen: every view must be usable at 1280 x 800.
  xdotool windowmove --sync "$lab" 0 0 windowsize --sync "$lab" 1280 800
  xdotool key alt+r
  settle "$lab" "$x11_work/lab-shot.ppm"
  convert "$x11_work/lab-shot.ppm" -strip "png:$VORLUND_LAB_SCREENSHOT"
  if [[ -n ${VORLUND_LAB_LORENTZIAN_SCREENSHOT:-} ]]; then
    # The Lorentzian head under the block, the eye and the trellis (Alt+H, the box's next item), then back.
    xdotool key alt+h Down
    settle "$lab" "$x11_work/lorentzian-shot.ppm"
    convert "$x11_work/lorentzian-shot.ppm" -strip "png:$VORLUND_LAB_LORENTZIAN_SCREENSHOT"
    xdotool key alt+h Up
    settle "$lab" "$x11_work/ideal-again.ppm"
  fi
  if [[ -n ${VORLUND_LAB_HEAD_SCREENSHOT:-} ]]; then
    # With every view at once Alt+6 only focuses the head's tile: its whole tab shows more.
    xdotool key alt+a
    sleep 1  # a mnemonic clicks its check box a moment later
    xdotool key alt+6
    settle "$lab" "$x11_work/head-shot.ppm"
    convert "$x11_work/head-shot.ppm" -strip "png:$VORLUND_LAB_HEAD_SCREENSHOT"
  fi
  if [[ -n ${VORLUND_LAB_DENSITY_SCREENSHOT:-} ]]; then
    xdotool key alt+7
    if [[ -n ${VORLUND_LAB_FOM_SCREENSHOT:-} ]]; then
      settle "$lab" "$x11_work/fom-shot.ppm"
      convert "$x11_work/fom-shot.ppm" -strip "png:$VORLUND_LAB_FOM_SCREENSHOT"
    fi
    # BER mode (Alt+R), then its sweep with the default densities and limits (Alt+N) left to finish.
    xdotool key alt+r
    sleep 1
    xdotool key alt+n
    settle "$lab" "$x11_work/density-shot.ppm"
    convert "$x11_work/density-shot.ppm" -strip "png:$VORLUND_LAB_DENSITY_SCREENSHOT"
  fi
fi

python3 "$x11_dir/wm_delete.py" "$lab" || fail "could not send WM_DELETE_WINDOW to the lab"
wait_lab_closed
kill -0 "$app_pid" 2>/dev/null || fail "the program ended when the lab was closed"

xdotool windowfocus --sync "$main"
capture "$main" "$x11_work/after.ppm"
cmp -s "$x11_work/before.ppm" "$x11_work/after.ppm" ||
  fail "the main window's pixels changed after the lab was open and closed"

close_and_check_exit "$main"
echo "x11 lab: opened with Ctrl+L after a run, SNR moved from the keyboard, closed, main window unchanged"
