#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators and agree with the build.
#   validate_test.sh DESKTOP_FILE METAINFO_FILE PROJECT_VERSION
set -euo pipefail

desktop=${1:?usage: validate_test.sh DESKTOP_FILE METAINFO_FILE PROJECT_VERSION}
metainfo=${2:?}
version=${3:?}
problems=0
fail() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}

# Hints are advice (this entry has two main categories on purpose); errors and warnings are not.
if ! out=$(desktop-file-validate "$desktop" 2>&1) || grep -Eq '(error|warning):' <<<"$out"; then
  fail "desktop-file-validate: $out"
fi
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == vorlund ]] || fail "Exec is '$(entry Exec)', not vorlund"
[[ $(entry Icon) == vorlund ]] || fail "Icon is '$(entry Icon)', not vorlund"

launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[[ $launchable == "$(basename "$desktop")" ]] ||
  fail "the metadata launches '$launchable', but the desktop entry is $(basename "$desktop")"
newest=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -1)
[[ $newest == "$version" ]] || fail "the newest release in the metadata is '$newest', the project is $version"

[[ $problems -eq 0 ]] || exit 1
echo "desktop entry and AppStream metadata valid and consistent with version $version"
