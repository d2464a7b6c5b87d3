#!/usr/bin/env bash
# Runs the RPC example as its page says: the server prints its string
# bindings and serves; the client takes the first ncacn_ip_tcp and the
# first ncadg_ip_udp binding and adds numbers through each; a stop call
# ends the server, which must then exit 0. No endpoint mapper is needed.
# Usage: run-example.sh <the sumcalc program>. Fails when any step fails.
set -euo pipefail
program=${1:?usage: run-example.sh <sumcalc program>}
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$program" server > "$work/bindings" &
server=$!
tcp= udp=
for _ in $(seq 100); do
  tcp=$(grep -m1 '^ncacn_ip_tcp:' "$work/bindings" || true)
  udp=$(grep -m1 '^ncadg_ip_udp:' "$work/bindings" || true)
  [ -n "$tcp" ] && [ -n "$udp" ] && break
  kill -0 "$server" 2> /dev/null || { echo "the server ended before printing its bindings"; exit 1; }
  sleep 0.1
done
[ -n "$tcp" ] && [ -n "$udp" ] || { echo "no bindings from the server:"; cat "$work/bindings"; exit 1; }
"$program" client "$tcp" "$udp"
"$program" stop "$tcp"
status=0
wait "$server" || status=$?
server=
[ $status -eq 0 ] || { echo "the server exited with $status"; exit 1; }
echo "rpc example passed"
