#!/usr/bin/env bash
# clang-tidy and cppcheck over our own code (the folders in dirs below), with the compile commands of a
# configured build (default: build/default). Any finding fails. Exceptions stand in the code as
# NOLINT(check) or cppcheck-suppress comments that give the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
dirs=(app imagectl raster platform labwindow labengine pngfile palettes mainmenu cli support)

if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure that build first (cmake --preset default)" >&2
  exit 2
fi

# Only the sources the build compiles, so a file the build leaves out is not judged with guessed flags.
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$PWD" "${dirs[@]}" <<'PY'
import json, os, sys
db, root, dirs = sys.argv[1], sys.argv[2], sys.argv[3:]
seen = set()
for entry in json.load(open(db)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if rel.split(os.sep)[0] in dirs and rel not in seen:
        seen.add(rel)
        print(rel)
PY
)
if [ ${#sources[@]} -eq 0 ]; then
  echo "no sources of ${dirs[*]} in $build/compile_commands.json" >&2
  exit 2
fi

echo "== clang-tidy: ${#sources[@]} files =="
status=0
# One clang-tidy a file on every core (its longest part, serial); each file's findings are kept apart and
# printed in the sources' order. GCC-only warning flags in the database are unknown to clang; they are not
# findings. The count of warnings clang-tidy generated and dropped (system headers) is noise.
findings=$(mktemp -d)
trap 'rm -rf "$findings"' EXIT
for i in "${!sources[@]}"; do printf '%05d %s\n' "$i" "${sources[$i]}"; done |
  xargs -P "$(nproc)" -L 1 sh -c 'clang-tidy -p "$0" --quiet --extra-arg=-Wno-unknown-warning-option "$3" \
    >"$1/$2" 2>&1' "$build" "$findings" || status=1
cat "$findings"/* | sed -e '/^[0-9]* warnings\{0,1\} generated\.$/d'

echo "== cppcheck =="
includes=()
for d in "${dirs[@]}"; do [ -d "$d" ] && includes+=("$d"); done
# missingIncludeSystem: cppcheck is given our headers only; system and Qt headers are clang-tidy's part.
# unusedFunction is left off: every routine of the raster library is public API, most unused by the program.
# useStlAlgorithm: the raster walks and channel loops are plain loops over plain arrays on purpose.
cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++20 --language=c++ --library=qt \
  --enable=warning,performance,portability,style -I . \
  --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  "${sources[@]}" || status=1

[ $status -eq 0 ] && echo "static analysis: no findings"
exit $status
