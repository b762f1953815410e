#!/bin/sh
# The run command without a display, whose first virtual display loses the race
# for its number (a stand-in Xvfb that ends at once, as a server whose number was
# just taken does): it starts korvi on the next number, and ends with a message
# on SIGTERM.
#
# usage: run_command_display_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/korvi-run-display-XXXXXX")
run=""
finish() {
    [ -z "$run" ] || kill -KILL -- "-$run" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
mkdir -p "$work/bin" "$work/home" "$work/tmp"
real_xvfb=$(command -v Xvfb)
cat >"$work/bin/Xvfb" <<WRAPPER
#!/bin/sh
if [ ! -e "$work/lost" ]; then
    : >"$work/lost"
    exit 1
fi
exec "$real_xvfb" "\$@"
WRAPPER
chmod +x "$work/bin/Xvfb"

env -u DISPLAY -u XAUTHORITY PATH="$work/bin:$PATH" HOME="$work/home" TMPDIR="$work/tmp" \
    KORVI_BUILD_DIR="$build_dir" setsid sh "$source_dir/scripts/run.sh" >"$work/out.log" 2>&1 &
run=$!
tries=0
until grep -q '^korvi runs on the virtual display' "$work/out.log"; do
    if ! kill -0 "$run" 2>/dev/null || [ "$tries" -ge 1200 ]; then
        echo "the run command did not reach a virtual display:" >&2
        cat "$work/out.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
[ -e "$work/lost" ] || { echo "the first display did not lose its race" >&2; exit 1; }
kill -TERM "$run"
status=0
wait "$run" || status=$?
run=""
if [ "$status" -ne 143 ] || ! grep -q '^run: terminated' "$work/out.log"; then
    echo "the run command ended with status $status, saying:" >&2
    cat "$work/out.log" >&2
    exit 1
fi
