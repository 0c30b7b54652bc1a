#!/usr/bin/env bash
# The window program started where no display can be opened ends with status 1 and one line on stderr that
# points to vorlund-cli, instead of Qt's abort; on the offscreen platform it starts without any display.
#   no_display_test.sh PATH_TO_VORLUND
set -euo pipefail

bin=${1:?usage: no_display_test.sh PATH_TO_VORLUND}
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlund-no-display.XXXXXX")
trap 'rm -rf "$work"' EXIT
problems=0
fail() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}

# A display number with no X server behind it.
free_display=99
while [[ -e /tmp/.X11-unix/X$free_display || -e /tmp/.X$free_display-lock ]]; do free_display=$((free_display + 1)); done

# case name | environment given on top of one without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
cases=(
  "nothing named|"
  "an X display with no server|DISPLAY=:$free_display"
  "a display name too long to show whole|DISPLAY=:$free_display.0$(printf '%0100d' 0)"
  "a Wayland socket that is not there|WAYLAND_DISPLAY=vorlund-no-such-socket"
  "xcb asked for by name, no display|QT_QPA_PLATFORM=xcb"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -ra extra <<<"${entry#*|}"
  status=0
  timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "${extra[@]}" "$bin" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  err=$(cat "$work/err")
  [[ $status -eq 1 ]] || fail "$name: exit status $status, expected 1; stderr: $err"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$name: expected one line on stderr, got: $err"
  grep -q 'display' <<<"$err" && grep -q 'vorlund-cli' <<<"$err" ||
    fail "$name: the line does not say a display is needed and point to vorlund-cli: $err"
  ! grep -Eqi 'qt|plugin' <<<"$err" || fail "$name: the line passes on Qt's own words: $err"
done

# Offscreen needs no display: the program must still be running when the deadline ends it.
status=0
timeout 5 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$bin" \
  >"$work/out" 2>"$work/err" </dev/null || status=$?
[[ $status -eq 124 ]] || fail "offscreen without a display: ended with status $status: $(cat "$work/err")"

[[ $problems -eq 0 ]] || exit 1
echo "no display: status 1 and one line pointing to vorlund-cli in ${#cases[@]} cases; offscreen still starts"
