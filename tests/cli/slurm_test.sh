#!/usr/bin/env bash
# A sweep spread over a Slurm job array as the README shows it, on a one-node cluster this test starts on the
# machine with its own configuration, ports, state folder and munge socket (nothing of the machine's own
# Slurm or munge is used or changed), merged with ber-merge: the counts must equal the unsharded run. The
# cluster is stopped afterwards. Skipped (77) where Slurm or munge is not installed or the test is not root.
#   slurm_test.sh PATH_TO_VORLUND_CLI
set -euo pipefail

cli=$(realpath "${1:?usage: slurm_test.sh PATH_TO_VORLUND_CLI}")
for tool in slurmctld slurmd munged sbatch sinfo python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ $(id -u) -eq 0 ]] || { echo "SKIP: slurmd runs jobs as their users only when started as root"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlund-slurm.XXXXXX")
chmod 755 "$work"
pids=()
stop_cluster() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: daemon $pid did not stop on SIGTERM" >&2
      kill -9 "$pid" 2>/dev/null || true
      status=1
    fi
  done
  if [[ $status -ne 0 ]]; then
    for log in "$work"/*.log "$work"/run/*.log; do [[ -f $log ]] && { echo "--- $log"; tail -20 "$log"; }; done >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop_cluster EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for ((tenths = 0; tenths < seconds * 10; tenths++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# munge: a key of our own and a socket whose folder others can reach (munge checks that it is 755).
mkdir -m 700 "$work/munge"
mkdir "$work/run"
mkdir -m 755 "$work/socket"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
socket=$work/socket/munge.socket
munged --foreground --force --socket="$socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" \
  2>"$work/run/munged.err.log" &
pids+=($!)
wait_for 20 test -S "$socket" || fail "munged did not open $socket"

# The cluster: this machine's short name at 127.0.0.1, no cgroups, no accounting.
node=$(hostname -s)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<EOF
ClusterName=vorlundtest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=vorlund Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm.conf
slurmctld -D -i -f "$SLURM_CONF" >"$work/run/slurmctld.out.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$node" >"$work/run/slurmd.out.log" 2>&1 &
pids+=($!)
node_idle() { [[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle* ]]; }
wait_for 60 node_idle || fail "the node did not become idle: $(sinfo 2>&1)"

# The README's job script: one shard per array task.
mkdir "$work/sweep"
cat >"$work/sweep/ber-shards.sbatch" <<'EOF'
#!/bin/bash
#SBATCH --job-name=vorlund-ber
#SBATCH --array=1-3
#SBATCH --cpus-per-task=1
#SBATCH --output=shard%a.log
vorlund-cli ber --snr 2,5,8 --min-errors 1e18 --max-bits 3e5 --threads 1 --quiet \
  --shard "${SLURM_ARRAY_TASK_ID}/3" --out "shard${SLURM_ARRAY_TASK_ID}.json"
EOF
export PATH="$(dirname "$cli"):$PATH"
started=$SECONDS
(cd "$work/sweep" && timeout 240 sbatch --wait ber-shards.sbatch) >"$work/sbatch.log" 2>&1 ||
  fail "sbatch --wait failed: $(cat "$work/sbatch.log" "$work"/sweep/shard*.log 2>/dev/null)"
echo "job array of 3 tasks done in $((SECONDS - started)) s"
for k in 1 2 3; do [[ -s $work/sweep/shard$k.json ]] || fail "task $k wrote no shard$k.json"; done

(cd "$work/sweep" && "$cli" ber-merge shard1.json shard2.json shard3.json --out merged.json) ||
  fail "ber-merge refused the array's shards"
"$cli" ber --snr 2,5,8 --min-errors 1e18 --max-bits 3e5 --threads 1 --quiet --out "$work/whole.json" ||
  fail "the unsharded sweep failed"
python3 - "$work/sweep/merged.json" "$work/whole.json" <<'PY' || fail "the merged counts differ from the unsharded run"
import json, sys
merged, whole = (json.load(open(path)) for path in sys.argv[1:])
def counts(sweep):
    return [{k: point[k] for k in ("snr_db", "bits", "bit_errors")} for point in sweep["points"]]
assert not merged.get("partial"), "the merge is marked partial"
assert len(counts(whole)) == 3, counts(whole)
assert counts(merged) == counts(whole), (counts(merged), counts(whole))
print("merged counts equal the unsharded run:", counts(whole))
PY
echo "slurm: 3-task job array on a one-node cluster, merged, equal to the unsharded sweep"
