#!/usr/bin/env bash
# Times a full and a fast firmware upload (displayctl firmware upload) against the virtual
# display, on a pseudo-terminal and through converter-sim over loopback TCP, and prints each
# beside the pacing model of the upload and the line limit.
#
#   bench/upload_bench.sh [BUILD_DIR]     (default: build)
#
# Pacing model: every step polls the link every 100 ms. The pause after the restart request
# is 20 polls (2000 ms); a reply that comes within the first 100 ms ends its step at the
# second poll (100 ms) once the bytes asked for are in; the erase and exit steps ask for
# 5 bytes and get 1, so three quiet polls follow (500 ms each). Full: 2000 + 100 + 500 +
# 256 * 100 + 500 = 28700 ms. Fast, one block of data: 2000 + 100 + 500 + 2 * 100 + 500 =
# 3300 ms. Line limit: the bytes themselves at 115200 bit/s, 10 bits a byte.
set -euo pipefail

build=${1:-build}
bin=$(cd "$build/bin" && pwd)
for program in displayctl display-sim converter-sim; do
  [[ -x $bin/$program ]] || { echo "upload_bench: $bin/$program is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Intel HEX of 8192 bytes (every byte value, many 0xFF and CR), and of one 4-byte record.
python3 - "$work" <<'EOF'
import random, sys
work = sys.argv[1]
random.seed(8)
data = bytes(0xFF if i % 7 == 0 else 0x0D if i % 11 == 0 else random.randrange(256) for i in range(8192))
def record(address, payload):
    body = bytes([len(payload), address >> 8, address & 0xFF, 0]) + payload
    return ":" + (body + bytes([(-sum(body)) & 0xFF])).hex().upper()
with open(f"{work}/full.hex", "w") as f:
    for a in range(0, 8192, 32):
        f.write(record(a, data[a:a + 32]) + "\n")
    f.write(":00000001FF\n")
with open(f"{work}/fast.hex", "w") as f:
    f.write(record(0, bytes([1, 2, 3, 4])) + "\n:00000001FF\n")
EOF

# Starts a stand-in in the background; its first line of output, the address to use, goes
# into $address.
address=
start() {
  local out=$work/$1.out
  "$bin/$1" "${@:2}" >"$out" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do
    if [[ $(wc -l <"$out") -ge 1 ]]; then
      address=$(head -n1 "$out")
      return
    fi
    sleep 0.05
  done
  echo "upload_bench: $1 did not start" >&2
  exit 1
}

stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# upload NAME MODEL_MS FILE ARGS...: one timed upload
upload() {
  local name=$1 model=$2 file=$3
  shift 3
  local t0 t1 ms
  t0=$(now_ms)
  "$bin/displayctl" firmware upload "$work/$file" --baud 4800 "$@" >"$work/result" 2>/dev/null ||
    { echo "upload_bench: $name failed: $(cat "$work/result")" >&2; exit 1; }
  t1=$(now_ms)
  ms=$((t1 - t0))
  awk -v n="$name" -v ms="$ms" -v model="$model" \
    'BEGIN { printf "%-28s %8d ms   model %6d ms   %+6.2f %%\n", n, ms, model, (ms - model) * 100 / model }'
}

line_ms() { awk -v b="$1" 'BEGIN { printf "%.0f", b * 10 * 1000 / 115200 }'; }

echo "upload_bench: displayctl firmware upload against display-sim (loopback only)"
echo "line limit: 8192 image bytes at 115200 bit/s = $(line_ms 8192) ms;" \
  "the 9097 bytes a full dialogue sends at that speed = $(line_ms 9097) ms"
echo

tty=$work/tty
start display-sim --pty "$tty" --baud 4800 --quiet
upload "full, pseudo-terminal" 28700 full.hex --port "$tty"
upload "fast, pseudo-terminal" 3300 fast.hex --port "$tty" --fast
stop_all

start display-sim --pty "$tty" --baud 4800 --quiet
start converter-sim --port 0 --baud 4800 --serial "$tty"
port=${address##*:}
upload "full, converter-sim TCP" 28700 full.hex --host 127.0.0.1 --tcp-port "$port"
upload "fast, converter-sim TCP" 3300 fast.hex --host 127.0.0.1 --tcp-port "$port" --fast
stop_all
