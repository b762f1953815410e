#!/bin/sh
# Download throughput of the stand-in's measurement server beside nginx serving a file of
# the same size, in one run: curl fetches the bodies over N parallel loopback connections
# from each, and the script prints the throughput and the server CPU time per GB of each.
#
#   scripts/bench/measurement_server.sh [--build DIR] [--total BYTES] [--connections N] [--tls]
#
# --build: the build tree holding testbed/korvi-testbed (default build/rel)
# --total: bytes fetched from each server in all (default 1 GiB)
# --connections: parallel connections (default 8), each fetching total/N bytes
# --tls: compare over HTTPS (both servers use the stand-in's throwaway certificate)
set -eu
cd "$(dirname "$0")/../.."

build=build/rel
total=1073741824
connections=8
tls=0
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --total) total=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --tls) tls=1; shift ;;
    *) echo "usage: $0 [--build DIR] [--total BYTES] [--connections N] [--tls]" >&2; exit 2 ;;
    esac
done
testbed=$build/testbed/korvi-testbed
[ -x "$testbed" ] || { echo "no $testbed: build the korvi-testbed target first" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx is missing: run scripts/install-deps.sh" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is missing: run scripts/install-deps.sh" >&2; exit 1; }

part=$((total / connections))
work=$(mktemp -d /tmp/korvi-bench-XXXXXX)
testbed_pid=""
nginx_pid=""
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    # End of the control channel stops the stand-in.
    exec 3>&- 2>/dev/null || true
    [ -n "$testbed_pid" ] && wait "$testbed_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The stand-in, with ephemeral ports; it runs until its control channel closes.
mkfifo "$work/control"
"$testbed" --ephemeral <"$work/control" >"$work/ready" 2>"$work/testbed.log" &
testbed_pid=$!
exec 3>"$work/control"
tries=0
until grep -q '"ready":true' "$work/ready" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 300 ] || { echo "the stand-in did not start" >&2; cat "$work/testbed.log" >&2; exit 1; }
    sleep 0.1
done
ready=$(cat "$work/ready")
field() { printf '%s' "$ready" | sed -n "s/.*\"$1\":\"\{0,1\}\([^\",}]*\).*/\1/p"; }
if [ $tls = 1 ]; then
    testbed_port=$(field measure-https-1)
    scheme=https
else
    testbed_port=$(field measure-http-1)
    scheme=http
fi
state=$(field state_dir)
ca=$(field ca_file)

# nginx on a free loopback port, serving a file as large as each stand-in body.
nginx_port=""
for candidate in $(seq 28100 28199); do
    if ! ss -Htln "sport = :$candidate" | grep -q .; then
        nginx_port=$candidate
        break
    fi
done
[ -n "$nginx_port" ] || { echo "no free port for nginx" >&2; exit 1; }
mkdir -p "$work/www/download" "$work/nginx"
head -c "$part" /dev/zero >"$work/www/download/$part"
chmod -R a+rX "$work"
listen="127.0.0.1:$nginx_port"
certificates=""
if [ $tls = 1 ]; then
    listen="$listen ssl"
    certificates="ssl_certificate $state/server.pem; ssl_certificate_key $state/server.key;"
fi
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server {
        listen $listen;
        $certificates
        root $work/www;
    }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
tries=0
until curl -s -o /dev/null --cacert "$ca" "$scheme://127.0.0.1:$nginx_port/download/$part"; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "nginx did not start" >&2; cat "$work/nginx/error.log" >&2; exit 1; }
    sleep 0.1
done

ticks=$(getconf CLK_TCK)
# CPU ticks (user and system) used so far by a process and its children processes' threads.
cpu_ticks() {
    sum=0
    for pid in "$@"; do
        [ -r "/proc/$pid/stat" ] || continue
        # Fields after the parenthesised name: utime and stime are the 12th and 13th.
        set -- $(sed 's/^.*) //' "/proc/$pid/stat")
        sum=$((sum + ${12} + ${13}))
    done
    echo $sum
}
server_pids() {
    if [ "$1" = nginx ]; then
        echo "$nginx_pid $(pgrep -P "$nginx_pid" | tr '\n' ' ')"
    else
        echo "$testbed_pid"
    fi
}

# Fetches `connections` bodies in parallel from a URL; prints name, throughput and CPU per GB.
measure() {
    name=$1
    url=$2
    pids=$(server_pids "$name")
    before=$(cpu_ticks $pids)
    start=$(date +%s%N)
    i=0
    fetches=""
    while [ $i -lt "$connections" ]; do
        curl -s --fail --cacert "$ca" -o /dev/null -w '%{size_download}\n' "$url?th=$i&r=0" >"$work/$name.$i" &
        fetches="$fetches $!"
        i=$((i + 1))
    done
    wait_failed=0
    for fetch in $fetches; do
        wait "$fetch" || wait_failed=1
    done
    end=$(date +%s%N)
    after=$(cpu_ticks $pids)
    received=$(cat "$work/$name".* | awk '{ s += $1 } END { printf "%.0f\n", s }')
    [ $wait_failed = 0 ] && [ "$received" -eq $((part * connections)) ] ||
        { echo "$name: received $received of $((part * connections)) bytes" >&2; exit 1; }
    awk -v name="$name" -v bytes="$received" -v ns=$((end - start)) -v cpu=$((after - before)) -v hz="$ticks" 'BEGIN {
        seconds = ns / 1e9
        printf "%-14s %6.2f Gbit/s  %6.3f CPU s/GB  (%.0f bytes in %.3f s, server CPU %.2f s)\n",
               name, bytes * 8 / seconds / 1e9, cpu / hz / (bytes / 1e9), bytes, seconds, cpu / hz
    }'
}

echo "$connections connections, $((part * connections)) bytes from each server over $scheme"
measure korvi-testbed "$scheme://127.0.0.1:$testbed_port/download/$part"
measure nginx "$scheme://127.0.0.1:$nginx_port/download/$part"
