#!/bin/sh
# Accuracy harness: a shaped link between two network namespaces, the stand-in's measurement
# server and iperf3 -s on one side, a client on the other. Prints iperf3's goodput (1 and 8
# streams), the client's goodput and their ratios. Needs root (namespaces, veth, tc).
#
#   scripts/bench/speed_link.sh [--rate RATE] [--direction download|upload] [--size BYTES]
#                               [--seconds S] [--build DIR] --client "COMMAND"
#
# --rate: tbf rate of each direction of the link, as tc writes it (100mbit, 1gbit); none: unshaped
# --direction: what the client measures (default download)
# --size: bytes of the stand-in's download body, also the {size} given to the client (default 50000000)
# --seconds: length of each iperf3 run (default 5)
# --client: run in the client namespace; it prints a line "goodput_bps <number>". These words are
#   replaced: {url} the stand-in's URL for the direction (download: "/download/<size>", upload:
#   "/upload"), {download_url}, {upload_url}, {latency_url}, {server} (its "http://host:port"),
#   {size}. Example: --client "scripts/bench/curl_client.sh download {url}"
#
# The namespaces, the link and every process started here are removed on any exit.
set -eu
cd "$(dirname "$0")/../.."

rate=""
direction=download
size=50000000
seconds=5
build=build/rel
client=""
while [ $# -gt 0 ]; do
    case "$1" in
    --rate) rate=$2; shift 2 ;;
    --direction) direction=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --client) client=$2; shift 2 ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
    esac
done
[ -n "$client" ] || { echo "--client is required" >&2; exit 2; }
case "$direction" in download | upload) ;; *) echo "--direction: download or upload" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "needs root for network namespaces" >&2; exit 1; }
testbed=$(realpath "$build/testbed/korvi-testbed")
[ -x "$testbed" ] || { echo "no $testbed: build the korvi-testbed target first" >&2; exit 1; }
command -v iperf3 >/dev/null || { echo "iperf3 is missing: run scripts/install-deps.sh" >&2; exit 1; }

tag=$$
server_ns=korvi-srv-$tag
client_ns=korvi-cli-$tag
server_dev=kvs$tag
client_dev=kvc$tag
server_ip=10.231.0.1
client_ip=10.231.0.2
work=$(mktemp -d /tmp/korvi-link-XXXXXX)
testbed_pid=""
iperf_pid=""
child_pid=""
cleanup() {
    # Every step runs, whatever the one before it gave.
    set +e
    for pid in $child_pid $testbed_pid $iperf_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    # Deleting a namespace also deletes its end of the veth pair, and with it the other end.
    ip netns del "$server_ns" 2>/dev/null
    ip netns del "$client_ns" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

in_server() { ip netns exec "$server_ns" "$@"; }
in_client() { ip netns exec "$client_ns" "$@"; }
# A long client-side run, waited for so that a signal reaches the traps at once.
in_client_waited() {
    ip netns exec "$client_ns" "$@" &
    child_pid=$!
    status=0
    wait "$child_pid" || status=$?
    child_pid=""
    return $status
}

ip netns add "$server_ns"
ip netns add "$client_ns"
ip link add "$server_dev" type veth peer name "$client_dev"
ip link set "$server_dev" netns "$server_ns"
ip link set "$client_dev" netns "$client_ns"
in_server ip addr add "$server_ip/24" dev "$server_dev"
in_client ip addr add "$client_ip/24" dev "$client_dev"
for ns in "$server_ns" "$client_ns"; do
    ip netns exec "$ns" ip link set lo up
done
in_server ip link set "$server_dev" up
in_client ip link set "$client_dev" up
if [ -n "$rate" ]; then
    # Each end shapes what it sends: the server's end the download, the client's end the upload.
    # The bucket holds a few 64 KiB segments, which offloading hands over whole.
    in_server tc qdisc add dev "$server_dev" root tbf rate "$rate" burst 256kb latency 100ms
    in_client tc qdisc add dev "$client_dev" root tbf rate "$rate" burst 256kb latency 100ms
fi

# The stand-in on its fixed ports, its measurement servers also on the link's address.
# Started through ip itself, which becomes the program: $! is the process to stop.
ip netns exec "$server_ns" "$testbed" --bind "$server_ip" </dev/null >"$work/testbed.out" 2>"$work/testbed.log" &
testbed_pid=$!
tries=0
until grep -q '^ca-file:' "$work/testbed.out" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 300 ] || { echo "the stand-in did not start" >&2; cat "$work/testbed.log" >&2; exit 1; }
    kill -0 "$testbed_pid" 2>/dev/null || { cat "$work/testbed.log" >&2; exit 1; }
    sleep 0.1
done
server_url=$(sed -n "s|^listening: measure-http-1 \(http://$server_ip:[0-9]*\)$|\1|p" "$work/testbed.out")
[ -n "$server_url" ] || { echo "the stand-in does not serve on $server_ip" >&2; exit 1; }

ip netns exec "$server_ns" iperf3 -s -B "$server_ip" >"$work/iperf-server.log" 2>&1 &
iperf_pid=$!
tries=0
until in_server ss -Hltn "sport = :5201" | grep -q .; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "iperf3 -s did not start" >&2; exit 1; }
    sleep 0.1
done

# Goodput of iperf3 over `streams` streams, bits per second, in the measured direction.
iperf_goodput() {
    reverse=""
    [ "$direction" = download ] && reverse=-R
    in_client_waited iperf3 -c "$server_ip" -P "$1" -t "$seconds" $reverse --json >"$work/iperf.json"
    awk '/"sum_received"/ { found = 1 } found && /"bits_per_second"/ { gsub(/[^0-9.e+]/, "", $2); print $2; exit }' \
        "$work/iperf.json"
}

download_url="$server_url/download/$size"
upload_url="$server_url/upload"
if [ "$direction" = download ]; then url=$download_url; else url=$upload_url; fi
command=$(printf '%s' "$client" | sed -e "s|{url}|$url|g" -e "s|{download_url}|$download_url|g" \
    -e "s|{upload_url}|$upload_url|g" -e "s|{latency_url}|$server_url/latency|g" \
    -e "s|{server}|$server_url|g" -e "s|{size}|$size|g")

one=$(iperf_goodput 1)
eight=$(iperf_goodput 8)
in_client_waited sh -c "$command" >"$work/client.out"
measured=$(sed -n 's/^goodput_bps \([0-9.eE+]*\)$/\1/p' "$work/client.out" | tail -n 1)
[ -n "$measured" ] || { echo "the client printed no goodput_bps line:" >&2; cat "$work/client.out" >&2; exit 1; }

awk -v rate="${rate:-unshaped}" -v direction="$direction" -v one="$one" -v eight="$eight" -v client="$measured" 'BEGIN {
    printf "link %s, %s\n", rate, direction
    printf "iperf3 1 stream   %12.3f Mbit/s\n", one / 1e6
    printf "iperf3 8 streams  %12.3f Mbit/s\n", eight / 1e6
    printf "client            %12.3f Mbit/s\n", client / 1e6
    printf "ratio client/iperf3 1 stream %.3f, 8 streams %.3f\n", client / one, client / eight
}'
