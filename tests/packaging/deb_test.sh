#!/usr/bin/env bash
# Builds the Debian package in its own Release build folder, installs it with apt-get, runs the installed
# /usr/bin/vorlund in Xvfb (one click must change the plot; closing the window must end it with status 0)
# and removes the package again.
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
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq vorlund >"$x11_work/remove.log" 2>&1 ||
      echo "FAIL: apt-get remove vorlund failed: $(cat "$x11_work/remove.log")" >&2
  fi
  x11_cleanup "$status"
}
trap remove_package EXIT

echo "== building the package in $build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLUND_TESTS=OFF >"$x11_work/configure.log" ||
  fail "configure failed: $(cat "$x11_work/configure.log")"
cmake --build "$build" -j"$(nproc)" >"$x11_work/build.log" || fail "build failed: $(tail -40 "$x11_work/build.log")"
rm -f "$build"/vorlund_*.deb
(cd "$build" && cpack -G DEB >"$x11_work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$x11_work/cpack.log")"

version=$(sed -n 's/^project(vorlund VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
deb="$build/vorlund_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || fail "expected $deb, cpack made: $(ls "$build"/*.deb 2>/dev/null)"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for need in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation hicolor-icon-theme libc6 \
  libstdc++6; do
  grep -qxF "$need" <<<"$names" || fail "Depends lacks $need: $depends"
done
[[ $(dpkg-deb -f "$deb" Section) == science ]] || fail "Section is not science"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer field"

echo "== installing $(basename "$deb")"
installed_here=yes
(cd "$build" && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$(basename "$deb")") \
  >"$x11_work/install.log" 2>&1 || fail "apt-get install failed: $(cat "$x11_work/install.log")"
icon_sizes=(48 64 128 256)
for f in /usr/bin/vorlund /usr/share/applications/org.vorlund.vorlund.desktop \
  /usr/share/metainfo/org.vorlund.vorlund.metainfo.xml /usr/share/icons/hicolor/scalable/apps/vorlund.svg \
  /usr/share/doc/vorlund/copyright /usr/bin/vorlund-cli /usr/share/man/man1/vorlund.1.gz \
  /usr/share/man/man1/vorlund-cli.1.gz /usr/share/bash-completion/completions/vorlund-cli \
  /usr/share/vorlund/palettes/light.pal; do
  [[ -e $f ]] || fail "the package did not install $f"
done
for size in "${icon_sizes[@]}"; do
  f=/usr/share/icons/hicolor/${size}x$size/apps/vorlund.png
  [[ -e $f ]] || fail "the package did not install $f"
  shape=$(file -b "$f")
  [[ $shape == "PNG image data, $size x $size,"* ]] || fail "$f is not a $size x $size PNG: $shape"
done

echo "== running the installed /usr/bin/vorlund-cli with no display"
cli_version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vorlund-cli --version) || fail "vorlund-cli --version failed"
[[ $cli_version == "vorlund-cli $version" ]] || fail "vorlund-cli --version said: $cli_version"
cli_ber=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vorlund-cli ber --snr 4,8 --max-bits 1e5 --quiet --format csv) ||
  fail "vorlund-cli ber failed"
[[ $(grep -c '^PR4,' <<<"$cli_ber") -eq 2 ]] || fail "vorlund-cli ber did not give two PR4 points: $cli_ber"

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

echo "== removing the package"
installed_here=""
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq vorlund >"$x11_work/remove.log" 2>&1 ||
  fail "apt-get remove failed: $(cat "$x11_work/remove.log")"
[[ ! -e /usr/bin/vorlund ]] || fail "/usr/bin/vorlund is still there after apt-get remove"
echo "deb test: built, installed, ran, clicked, closed with status 0 and removed $(basename "$deb")"
