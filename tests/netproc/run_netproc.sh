#!/usr/bin/env bash
# Runs PLAYERS peer processes through the faulty relay for TURNS turns and checks that
# every surviving peer executed the same blocks and received the same private messages;
# with VICTIM >= 0 that peer is killed at KILL_TURN and the others must drop it as silent.
#
# usage: run_netproc.sh BIN_DIR PLAYERS TURNS VICTIM KILL_TURN SEED PERCENT SCALE
set -u
bin=$1 players=$2 turns=$3 victim=$4 kill_turn=$5 seed=$6 percent=$7 scale=$8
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
  (cd "$work/p$i" && exec "$bin/netproc_peer" "$i" "$players" "$work" "$turns" "$scale") > "$work/peer$i.log" 2>&1 &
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
  [ -z "$first" ] && first=$done_line
  [ "$done_line" = "$first" ] || fail "peer $i executed other blocks: '$done_line' against '$first'"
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
