#!/usr/bin/env bash
# Runs the RPC example as its page says: the server prints its string
# bindings (two ncacn_ip_tcp ones, one listening socket for every five of
# its ten calls, and one ncadg_ip_udp, for each address) and serves; the
# client adds numbers through every one of them; a stop call through the
# last ncacn_ip_tcp one ends the server, which must then exit 0. No
# endpoint mapper is needed.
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
tcp=() udp=()
# The server prints all its bindings at once, with one flush.
for _ in $(seq 100); do
  mapfile -t tcp < <(grep '^ncacn_ip_tcp:' "$work/bindings" || true)
  mapfile -t udp < <(grep '^ncadg_ip_udp:' "$work/bindings" || true)
  [ ${#tcp[@]} -gt 0 ] && [ ${#udp[@]} -gt 0 ] && break
  kill -0 "$server" 2> /dev/null || { echo "the server ended before printing its bindings"; exit 1; }
  sleep 0.1
done
# Two listening sockets (for ten calls) over ncacn_ip_tcp against one over
# ncadg_ip_udp, for each address the server lists.
[ ${#udp[@]} -gt 0 ] && [ ${#tcp[@]} -eq $((2 * ${#udp[@]})) ] ||
  { echo "not two ncacn_ip_tcp bindings for each ncadg_ip_udp one from the server:"; cat "$work/bindings"; exit 1; }
"$program" client "${tcp[@]}" "${udp[@]}"
"$program" stop "${tcp[-1]}"
status=0
wait "$server" || status=$?
server=
[ $status -eq 0 ] || { echo "the server exited with $status"; exit 1; }
echo "rpc example passed"
