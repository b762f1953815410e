#!/bin/sh
# A reference client for speed_link.sh: one curl transfer, reported as "goodput_bps <bits per second>".
#
#   scripts/bench/curl_client.sh download URL
#   scripts/bench/curl_client.sh upload URL BYTES
set -eu
case "${1:-}" in
download)
    [ $# -eq 2 ] || { echo "usage: $0 download URL" >&2; exit 2; }
    bytes_per_second=$(curl -s --fail -o /dev/null -w '%{speed_download}' "$2")
    ;;
upload)
    [ $# -eq 3 ] || { echo "usage: $0 upload URL BYTES" >&2; exit 2; }
    bytes_per_second=$(head -c "$3" /dev/zero |
        curl -s --fail -o /dev/null -H 'Content-Type: application/octet-stream' --data-binary @- \
            -w '%{speed_upload}' "$2")
    ;;
*)
    echo "usage: $0 download URL | upload URL BYTES" >&2
    exit 2
    ;;
esac
awk -v rate="$bytes_per_second" 'BEGIN { printf "goodput_bps %.0f\n", rate * 8 }'
