#!/usr/bin/env bash
# Builds the two Debian packages in their own Release build folder with Debian's hardening flags, checks
# them with lintian --pedantic and their Depends (vorlund-cli needs no Qt nor any window system), installs
# vorlund-cli alone and runs it without a display, then installs vorlund and runs /usr/bin/vorlund in Xvfb
# (one click must change the plot; closing the window must end it with status 0), and removes both again.
#   deb_test.sh [BUILD_DIR]    (default: build/deb in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/deb}
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
source "$repo/tests/x11/x11_session.sh"

installed_here=""
remove_package() {
  local status=$?
  if [[ -n $installed_here ]]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq vorlund vorlund-cli >"$x11_work/remove.log" 2>&1 ||
      echo "FAIL: apt-get remove vorlund vorlund-cli failed: $(cat "$x11_work/remove.log")" >&2
  fi
  x11_cleanup "$status"
}
trap remove_package EXIT

echo "== building the packages in $build"
bash "$repo/scripts/package.sh" "$build" >"$x11_work/debs.txt" 2>"$x11_work/package.log" ||
  fail "building the packages failed: $(tail -40 "$x11_work/package.log")"

version=$(sed -n 's/^project(vorlund VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
arch=$(dpkg --print-architecture)
window_deb="$build/vorlund_${version}_$arch.deb"
cli_deb="$build/vorlund-cli_${version}_$arch.deb"
for deb in "$window_deb" "$cli_deb"; do
  [[ -f $deb ]] || fail "expected $deb, the build made: $(cat "$x11_work/debs.txt")"
  [[ $(dpkg-deb -f "$deb" Section) == science ]] || fail "$deb: Section is not science"
  [[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "$deb: no Maintainer field"
done
[[ $(wc -l <"$x11_work/debs.txt") -eq 2 ]] || fail "expected two packages, the build made: $(cat "$x11_work/debs.txt")"

# Package names of a Depends field, one a line, without versions.
depends_of() { dpkg-deb -f "$1" Depends | sed 's/ *([^)]*)//g; s/, */\n/g'; }
cli_depends=$(depends_of "$cli_deb")
for need in libc6 libstdc++6 libpng16-16; do
  grep -qxF "$need" <<<"$cli_depends" || fail "vorlund-cli's Depends lacks $need: $cli_depends"
done
unwanted=$(grep -Ei 'qt|libx|xcb|wayland|libgl|opengl|font|icon' <<<"$cli_depends" || true)
[[ -z $unwanted ]] || fail "vorlund-cli depends on window-system packages: $unwanted"
[[ $(dpkg-deb -f "$cli_deb" Recommends) == *bash-completion* ]] || fail "vorlund-cli does not recommend bash-completion"
window_depends=$(depends_of "$window_deb")
for need in vorlund-cli libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation hicolor-icon-theme \
  libc6 libstdc++6; do
  grep -qxF "$need" <<<"$window_depends" || fail "vorlund's Depends lacks $need: $window_depends"
done
[[ $(dpkg-deb -f "$window_deb" Depends) == *"vorlund-cli (= $version)"* ]] ||
  fail "vorlund does not depend on vorlund-cli of its own version"

echo "== lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$cli_deb" "$window_deb" \
  >"$x11_work/lintian.log" 2>&1 || fail "lintian found: $(cat "$x11_work/lintian.log")"

echo "== installing $(basename "$cli_deb") alone"
installed_here=yes
(cd "$build" && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$(basename "$cli_deb")") \
  >"$x11_work/install.log" 2>&1 || fail "apt-get install vorlund-cli failed: $(cat "$x11_work/install.log")"
for f in /usr/bin/vorlund-cli /usr/share/man/man1/vorlund-cli.1.gz /usr/share/bash-completion/completions/vorlund-cli \
  /usr/share/vorlund/palettes/light.pal /usr/share/doc/vorlund-cli/copyright /usr/share/doc/vorlund-cli/changelog.gz; do
  [[ -e $f ]] || fail "vorlund-cli did not install $f"
done
[[ ! -e /usr/bin/vorlund ]] || fail "vorlund-cli installed the window program"

echo "== running the installed /usr/bin/vorlund-cli with no display"
cli_version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vorlund-cli --version) || fail "vorlund-cli --version failed"
[[ $cli_version == "vorlund-cli $version" ]] || fail "vorlund-cli --version said: $cli_version"
cli_ber=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vorlund-cli ber --snr 4,8 --max-bits 1e5 --quiet --format csv) ||
  fail "vorlund-cli ber failed"
[[ $(grep -c '^PR4,' <<<"$cli_ber") -eq 2 ]] || fail "vorlund-cli ber did not give two PR4 points: $cli_ber"

echo "== installing $(basename "$window_deb")"
(cd "$build" && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$(basename "$window_deb")") \
  >"$x11_work/install.log" 2>&1 || fail "apt-get install vorlund failed: $(cat "$x11_work/install.log")"
icon_sizes=(48 64 128 256)
for f in /usr/bin/vorlund /usr/share/applications/org.vorlund.vorlund.desktop \
  /usr/share/metainfo/org.vorlund.vorlund.metainfo.xml /usr/share/icons/hicolor/scalable/apps/vorlund.svg \
  /usr/share/doc/vorlund/copyright /usr/share/doc/vorlund/changelog.gz /usr/share/man/man1/vorlund.1.gz; do
  [[ -e $f ]] || fail "the package did not install $f"
done
for size in "${icon_sizes[@]}"; do
  f=/usr/share/icons/hicolor/${size}x$size/apps/vorlund.png
  [[ -e $f ]] || fail "the package did not install $f"
  shape=$(file -b "$f")
  [[ $shape == "PNG image data, $size x $size,"* ]] || fail "$f is not a $size x $size PNG: $shape"
done

echo "== running the installed /usr/bin/vorlund in Xvfb"
start_xvfb
# The measurement hooks' variables, which the installed program must ignore.
VORLUND_AUTOCLICK=3 VORLUND_EXIT_AFTER_PAINT=1 start_app /usr/bin/vorlund
id=$(find_window)
capture "$id" "$x11_work/before.ppm"
python3 "$x11_dir/plot_check.py" blank "$x11_work/before.ppm" || fail "the installed program did not start blank"
kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended after its first paint"
icons=$(xprop -id "$id" -notype _NET_WM_ICON)
# Qt hands the window system each of the installed sizes but 256 x 256.
for size in 48 64 128; do
  grep -q "Icon ($size x $size)" <<<"$icons" || fail "the installed program's window has no $size x $size icon"
done
xdotool mousemove --sync --window "$id" 340 420 click 1
capture "$id" "$x11_work/after.ppm" "$x11_work/before.ppm"
python3 "$x11_dir/plot_check.py" changed "$x11_work/before.ppm" "$x11_work/after.ppm" ||
  fail "one click did not change the plot"
close_and_check_exit "$id"

echo "== removing the packages"
installed_here=""
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq vorlund vorlund-cli >"$x11_work/remove.log" 2>&1 ||
  fail "apt-get remove failed: $(cat "$x11_work/remove.log")"
[[ ! -e /usr/bin/vorlund && ! -e /usr/bin/vorlund-cli ]] || fail "a program is still there after apt-get remove"
echo "deb test: built both packages lintian-clean, installed vorlund-cli alone and ran it, installed vorlund, ran, clicked, closed with status 0 and removed both"
