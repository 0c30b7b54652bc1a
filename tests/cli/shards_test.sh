#!/usr/bin/env bash
# A sweep run as 3 shards through GNU parallel and merged must equal the same sweep run at once, count for
# count; a merge with a shard missing or given twice must be refused.
#   shards_test.sh VORLUND_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY

# --min-errors above anything reachable: every point runs its full --max-bits, over several chunks per shard.
sweep=(ber --target pr4 --detector viterbi,threshold --precoder on,off --snr 3:2:7 --min-errors 1e15
  --max-bits 1e6 --quiet)

"$cli" "${sweep[@]}" --seed 42 --out "$work/whole.json" || fail "the whole sweep failed"
parallel --halt now,fail=1 "$cli" "${sweep[@]}" --seed 42 --shard {}/3 --out "$work/shard{}.json" ::: 1 2 3 ||
  fail "a shard failed under GNU parallel"
"$cli" ber-merge "$work"/shard{1,2,3}.json --out "$work/merged.json" || fail "the merge failed"

python3 - "$work/whole.json" "$work/merged.json" <<'PY' || fail "merged shards differ from the whole sweep"
import json, sys
whole, merged = (json.load(open(path)) for path in sys.argv[1:])
assert whole["shards"] == ["1/1"], whole["shards"]
assert merged["shards"] == ["1/3", "2/3", "3/3"], merged["shards"]
assert not whole["partial"] and not merged["partial"]
assert whole["parameters"] == merged["parameters"]
assert len(whole["points"]) == 12, len(whole["points"])
for a, b in zip(whole["points"], merged["points"]):
    assert a == b, f"{a['variant']} at {a['snr_db']} dB: whole {a['bits']} bits {a['bit_errors']} errors, " \
                   f"merged {b['bits']} bits {b['bit_errors']} errors"
    assert a["bits"] == 1000000 and a["bit_errors"] > 0, a
PY

# Refusals: a shard missing, a shard twice, a shard of another sweep.
"$cli" "${sweep[@]}" --seed 43 --shard 3/3 --out "$work/other3.json" || fail "the other sweep failed"
check_refused() {
  local expected=$1 output status=0
  shift
  output=$("$cli" ber-merge "$@" 2>&1 >/dev/null) || status=$?
  [[ $status -eq 1 ]] || fail "ber-merge $*: status $status, expected 1"
  [[ $output == *"$expected"* ]] || fail "ber-merge $*: said \"$output\", expected \"$expected\""
}
check_refused "shard 3/3 is missing" "$work/shard1.json" "$work/shard2.json"
check_refused "shard 2/3 is also in" "$work/shard1.json" "$work/shard2.json" "$work/shard2.json" "$work/shard3.json"
check_refused "parameters differ" "$work/shard1.json" "$work/shard2.json" "$work/other3.json"

"$cli" ber-merge --allow-partial "$work/shard1.json" "$work/shard2.json" --out "$work/partial.json" ||
  fail "--allow-partial did not merge two of three shards"
partial=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["partial"])' "$work/partial.json")
[[ $partial == True ]] || fail "a merge with a shard missing is not marked partial"
echo "shards test: 3 shards through GNU parallel merged equal the whole sweep; bad merges refused"
