#!/usr/bin/env bash
# DisplayAdmin.exe under Wine from the process start to the main window shown, with ten
# displays in settings.ini, side by side in one run with Wine's start of an empty Windows
# program (the floor: what Wine itself costs) and the Qt DisplayAdmin on the offscreen platform.
#
#   bench/displayadmin_exe_startup.sh [RUNS]      (default 10; needs build/ and build-win32/)
#
# Everything runs on an Xvfb of its own (xvfb-run -a) in a throwaway 32-bit prefix whose
# wineserver and desktop stay up between the starts, as the system's do on a till. "Shown" is the moment
# the window with the driver's version in its title is visible on the X screen, polled every
# 10 ms; the figures are the mean and the median of the starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
bin=$root/build-win32/bin
for f in DisplayAdmin.exe VorlanCDComServer.dll zetlc.dll; do
  [[ -f $bin/$f ]] || { echo "no $bin/$f: build build-win32 first" >&2; exit 1; }
done
[[ -x $root/build/bench/admin_startup_bench ]] || { echo "no build/bench/admin_startup_bench" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

app=$work/app
mkdir -p "$app"
cp "$bin"/DisplayAdmin.exe "$bin"/VorlanCDComServer.dll "$bin"/zetlc.dll "$app/"
# Ten serial displays (VORLAN_BENCH_DISPLAYS others); nothing is opened at start.
for i in $(seq 0 $((${VORLAN_BENCH_DISPLAYS:-10} - 1))); do
  printf '[VORLANCD%d]\r\nfNum=%d\r\nfComBaudRate=9600\r\nfComPortName=COM%d\r\n' "$i" $((i + 1)) $((i + 1))
done >"$app/settings.ini"
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
i686-w64-mingw32-gcc -O2 -o "$app/empty.exe" "$work/empty.c"

cat >"$work/run.sh" <<'EOF'
set -euo pipefail
runs=$1 app=$2
now() { date +%s%N; }
mkdir -p "$WINEPREFIX"
wineserver -p  # stays up between the starts
wineboot -i >/dev/null 2>&1
cd "$app"
# A window of another program keeps Wine's desktop process up between the starts, as a till's
# desktop is; without it each start would pay for starting that process again.
wine notepad >/dev/null 2>&1 &
holder=$!
empty=() admin=()
for run in $(seq 0 "$runs"); do  # the first round fills the caches and is not counted
  t0=$(now); wine empty.exe; t1=$(now)
  if ((run)); then empty+=($(((t1 - t0) / 1000000))); fi
  t0=$(now)
  wine DisplayAdmin.exe >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name 'Версия драйвера' >/dev/null 2>&1; do sleep 0.01; done
  t1=$(now)
  if ((run)); then admin+=($(((t1 - t0) / 1000000))); fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  # Wine tidies up after a killed program for about two seconds; a start within them waits
  # for that (about 2.1 s instead of 0.3 s), which is no cost of the program's own.
  sleep 3
done
kill "$holder"; wait "$holder" 2>/dev/null || true
stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1; s+=$1} END {printf "mean %.0f ms, median %d ms, min %d, max %d (%d starts)", s/NR, a[int((NR+1)/2)], a[1], a[NR], NR}'; }
echo "Wine, empty program:          $(stats "${empty[@]}")"
echo "Wine, DisplayAdmin.exe shown: $(stats "${admin[@]}")"
EOF
xvfb-run -a -e /dev/stderr -s '-screen 0 1280x1024x24' bash "$work/run.sh" "$runs" "$app"
echo "Qt DisplayAdmin, offscreen:"
QT_QPA_PLATFORM=offscreen "$root/build/bench/admin_startup_bench" --benchmark_repetitions=1 2>/dev/null | grep BM_StartToMainWindowShown
