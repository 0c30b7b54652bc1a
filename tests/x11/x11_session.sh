# Sourced by the tests that drive vorlund in a real X server: Xvfb on a free display, no window manager.
# The caller runs under `set -euo pipefail`; the EXIT trap set here stops what was started and keeps the
# work folder (captures, logs) when the test failed.

x11_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
x11_work=$(mktemp -d "${TMPDIR:-/tmp}/vorlund-x11.XXXXXX")
xvfb_pid=""
app_pid=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# x11_cleanup [STATUS]: STATUS defaults to that of the command before it, the script's own in the trap.
x11_cleanup() {
  local status=${1:-$?}
  if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  # Waited for, so the next test's server never meets this one's display while it shuts down.
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [[ $status -eq 0 ]]; then
    rm -rf "$x11_work"
  else
    [[ -f $x11_work/app.log ]] && { echo "--- program output:" >&2; cat "$x11_work/app.log" >&2; }
    echo "Captures and logs kept in $x11_work" >&2
  fi
}
trap x11_cleanup EXIT

# Starts Xvfb and exports DISPLAY; -displayfd picks a free display and reports it once the server is ready.
# Other X servers starting or stopping on this machine at the same moment can take that display from under
# it, so it counts as started only once a client has connected, and is started afresh otherwise.
# -noreset: without it the server resets when that probing client leaves, and a program connecting during
# the reset is turned away.
start_xvfb() {
  local attempt display _
  for attempt in 1 2 3; do
    rm -f "$x11_work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$x11_work/display" >"$x11_work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display=""
    for _ in $(seq 100); do
      if grep -qx '[0-9]\+' "$x11_work/display" 2>/dev/null; then
        display=":$(cat "$x11_work/display")"
        break
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -n $display ]]; then
      for _ in $(seq 50); do
        if xdpyinfo -display "$display" >/dev/null 2>&1; then
          export DISPLAY=$display
          return
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    echo "Xvfb attempt $attempt: no server to connect to at ${display:-no display}" >>"$x11_work/xvfb-attempts.log"
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  fail "Xvfb did not start: $(cat "$x11_work/xvfb-attempts.log" "$x11_work/xvfb.log")"
}

# start_app PROGRAM: variables given on the call's line reach the program.
start_app() {
  QT_QPA_PLATFORM=xcb "$1" >"$x11_work/app.log" 2>&1 &
  app_pid=$!
}

# find_window [TITLE]: prints the id of the one visible top-level window titled exactly TITLE (default
# "Vorlund"), waiting up to 20 s.
find_window() {
  local title=${1:-Vorlund} ids="" _
  for _ in $(seq 100); do
    ids=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)
    [[ -n $ids ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before it showed a window titled \"$title\""
    sleep 0.2
  done
  [[ -n $ids ]] || fail "no visible window titled \"$title\" within 20 s"
  [[ $(wc -l <<<"$ids") -eq 1 ]] || fail "more than one window titled \"$title\": $ids"
  echo "$ids"
}

# capture ID FILE [PREVIOUS]: waits until the window shows the same picture in two captures in a row (and,
# given PREVIOUS, one that differs from it), then leaves it in FILE as binary PPM.
capture() {
  local id=$1 out=$2 previous=${3:-} last="$x11_work/last.ppm" _
  rm -f "$last"
  for _ in $(seq 50); do
    sleep 0.2
    import -window "$id" "ppm:$out" 2>>"$x11_work/import.log" || continue
    if [[ -f $last ]] && cmp -s "$out" "$last" && { [[ -z $previous ]] || ! cmp -s "$out" "$previous"; }; then
      return
    fi
    cp "$out" "$last"
  done
  fail "the window did not settle on a new picture within 10 s (see $out)"
}

# Closes the window as a window manager would and checks that the program then ends with status 0.
close_and_check_exit() {
  local id=$1 status _
  python3 "$x11_dir/wm_delete.py" "$id" || fail "could not send WM_DELETE_WINDOW"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program still runs 10 s after its window was closed"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [[ $status -eq 0 ]] || fail "the program exited with status $status after its window was closed"
}
