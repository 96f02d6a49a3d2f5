#!/usr/bin/env bash
# Runs PLAYERS peer processes through the faulty relay for TURNS turns and checks that
# every surviving peer executed the same blocks and received the same private messages;
# with VICTIM >= 0 that peer is killed at KILL_TURN and the others must drop it as silent.
# With HOSTILE >= 0 that peer also sends unasked relays and floods (netproc_peer's hostile
# mode): nobody may be dropped, every peer must end with the hash of a fault-free run of
# the same players, and the honest ones must have refused the relays.
#
# usage: run_netproc.sh BIN_DIR PLAYERS TURNS VICTIM KILL_TURN SEED PERCENT SCALE [HOSTILE]
set -u
bin=$1 players=$2 turns=$3 victim=$4 kill_turn=$5 seed=$6 percent=$7 scale=$8 hostile=${9:--1}
reference=
if (( hostile >= 0 )); then
  reference=$(bash "$0" "$bin" "$players" "$turns" -1 0 "$seed" 0 "$scale" | grep -m1 '^peer 0: done ' | sed 's/^peer 0: //')
  [ -n "$reference" ] || { echo "FAIL: no fault-free reference run"; exit 1; }
  echo "reference: $reference"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/netproc.XXXXXX")
pids=()
relay_pid=

fail() {
  echo "FAIL: $*"
  for f in "$work"/peer*.log "$work"/relay.log; do
    [ -f "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
  done
  cleanup
  exit 1
}
cleanup() {
  touch "$work/stop"
  for pid in "${pids[@]}" $relay_pid; do
    kill -0 "$pid" 2>/dev/null && { sleep 0.5; kill -9 "$pid" 2>/dev/null; }
  done
  wait 2>/dev/null
  rm -rf "$work"
}
# Waits until the file holds a line matching the pattern, at most the given seconds.
wait_for_line() {
  local file=$1 pattern=$2 limit=$3 start=$SECONDS
  until grep -q -- "$pattern" "$file" 2>/dev/null; do
    (( SECONDS - start > limit )) && return 1
    sleep 0.05
  done
}

"$bin/netproc_relay" "$players" "$work" "$seed" "$percent" > "$work/relay.log" 2>&1 &
relay_pid=$!
for ((i = 0; i < players; i++)); do
  mkdir -p "$work/p$i"
  mode=()
  (( i == hostile )) && mode=(hostile)
  (cd "$work/p$i" && exec "$bin/netproc_peer" "$i" "$players" "$work" "$turns" "$scale" "${mode[@]}") > "$work/peer$i.log" 2>&1 &
  pids+=($!)
done

if (( victim >= 0 )); then
  wait_for_line "$work/peer$victim.log" "^turn $kill_turn\$" 60 || fail "peer $victim never reached turn $kill_turn"
  kill -9 "${pids[$victim]}"
  wait "${pids[$victim]}" 2>/dev/null
fi
for ((i = 0; i < players; i++)); do
  (( i == victim )) && continue
  wait_for_line "$work/peer$i.log" "^done " 90 || fail "peer $i did not finish"
done
touch "$work/stop"
for ((i = 0; i < players; i++)); do
  (( i == victim )) && continue
  wait "${pids[$i]}" || fail "peer $i ended with status $?"
done
wait "$relay_pid"
cat "$work/relay.log"

# Every survivor executed the same blocks and got every private message of every sender.
first=
for ((i = 0; i < players; i++)); do
  (( i == victim )) && continue
  done_line=$(grep '^done ' "$work/peer$i.log")
  echo "peer $i: $done_line"
  [ -z "$first" ] && first=${reference:-$done_line}
  [ "$done_line" = "$first" ] || fail "peer $i executed other blocks: '$done_line' against '$first'"
  if (( hostile >= 0 && i != hostile )); then
    refused=$(grep '^refused relays ' "$work/peer$i.log" | cut -d' ' -f3)
    mismatches=$(grep '^refused relays ' "$work/peer$i.log" | cut -d' ' -f5)
    echo "peer $i: $(grep '^refused relays ' "$work/peer$i.log")"
    (( ${refused:-0} > 0 )) || fail "peer $i refused no relay of the hostile peer"
    (( ${mismatches:-1} == 0 )) || fail "peer $i took a forged relay"
  fi
  for ((k = 0; k < players; k++)); do
    (( k == i )) && continue
    sent=$(grep '^privates sent ' "$work/peer$k.log" | sed 's/^privates sent //')
    got=$(grep "^privates from $k " "$work/peer$i.log" | sed "s/^privates from $k //")
    [ -n "$sent" ] && [ "$sent" = "$got" ] || fail "peer $i got privates of $k as '$got', sent '$sent'"
  done
  left=$(grep '^left ' "$work/peer$i.log" | cut -d' ' -f1-3)
  if (( victim >= 0 )); then
    [ "$left" = "left $victim 1" ] || fail "peer $i dropped '$left' instead of the silent peer $victim"
  else
    [ -z "$left" ] || fail "peer $i dropped '$left'"
  fi
done
cleanup
echo "PASS"
