#!/bin/sh
# Saves the whole X screen that DISPLAY names as a PNG (default korvi.png),
# through ffmpeg's X11 capture: the command scripts/run.sh prints gives the
# display and its authority file.
set -eu
out=${1:-korvi.png}
size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) .*/\1/p')
ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 "$out"
echo "$out"
