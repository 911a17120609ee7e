#!/usr/bin/env bash
# The window host side by side with its anchor, in one run: how much of a core each takes through
# the phases of a session (the logo and title, a match with keys, the help, the goodbye prompt),
# then the sound's lag and key-to-tone latency (build/bench/window_sound_bench). Target: the game
# at most 1/8 of the anchor's share in every phase.
#
# The anchor stands in for a DOS emulator running a busy-waiting DOS program, which is not to be
# had here: bench/busy_anchor.cpp polls busily for 85 us of every millisecond, the 8.5 % of a core
# such an emulator was measured at, and pacat plays its sound, silence without a pause, as an
# emulator's mixer does; their shares are added. It is a scaled stand-in, not an emulator.
#
# Both play on one PulseAudio null sink that this script starts with a socket of its own; the
# game shows in a virtual X server. The anchor's sound plays throughout, which also keeps the null
# sink awake: alone, a null sink sleeps in 2-second blocks, and a stream opened then waits for the
# block to end (a real sound card's sink starts it at once).
#
# Usage: bench/window_bench.sh [BUILD_DIR]   (default: build)
# Needs: Xvfb, xdotool and pulseaudio (apt-get install xvfb xdotool pulseaudio).
set -euo pipefail

build_dir=$(realpath "${1:-build}")
zoomer=$build_dir/shell/zoomer
anchor=$build_dir/bench/busy_anchor
sound_bench=$build_dir/bench/window_sound_bench

for tool in Xvfb xdotool pulseaudio pactl pacat; do
  command -v "$tool" > /dev/null || { echo "window_bench: $tool is missing (apt-get install xvfb xdotool pulseaudio)" >&2; exit 2; }
done
for program in "$zoomer" "$anchor" "$sound_bench"; do
  [[ -x $program ]] || { echo "window_bench: no $program (build it first)" >&2; exit 2; }
done

source "$(dirname "$0")/window_run.sh"

# A sound server of this run's own: nothing but a null sink.
source "$(dirname "$0")/pulse_null_sink.sh"
start_null_sink "$work_dir" window_bench
pids+=("$null_sink_pid")

start_xvfb 90

"$anchor" > "$work_dir/anchor.log" 2>&1 &
anchor_pid=$!
pids+=("$anchor_pid")
pacat --latency-msec=20 --raw /dev/zero > "$work_dir/anchor_sound.log" 2>&1 &
anchor_sound_pid=$!
pids+=("$anchor_sound_pid")

# The game checks its description file in the current directory at every start.
cp "$(dirname "$zoomer")/file_id.diz" "$work_dir/"
(cd "$work_dir" && exec env ZOOMLING_HOST=window "$zoomer" > game.out 2> game.err) &
game_pid=$!
pids+=("$game_pid")
window_id=$(timeout 10 xdotool search --sync --name '^Zoomling$' | head -n 1) || {
  echo "window_bench: the game's window did not appear; its stderr:" >&2
  cat "$work_dir/game.err" >&2
  exit 1
}

cpu_ticks() { cat "${@/#//proc/}" 2> /dev/null | awk '{ sum += $14 + $15 } END { print sum }'; }
press() { timeout 5 xdotool windowfocus --sync "$window_id" key "$@" 2> /dev/null || true; }
ticks_per_second=$(getconf CLK_TCK)
# Both programs' share of a core over the same stretch of wall time.
measure() {
  local phase=$1 seconds=$2
  local game_start anchor_start start_time game_end anchor_end end_time
  game_start=$(cpu_ticks "$game_pid/stat")
  anchor_start=$(cpu_ticks "$anchor_pid/stat" "$anchor_sound_pid/stat")
  start_time=$(date +%s.%N)
  sleep "$seconds"
  game_end=$(cpu_ticks "$game_pid/stat")
  anchor_end=$(cpu_ticks "$anchor_pid/stat" "$anchor_sound_pid/stat")
  end_time=$(date +%s.%N)
  awk -v phase="$phase" -v game=$((game_end - game_start)) -v anchor=$((anchor_end - anchor_start)) \
    -v per_second="$ticks_per_second" -v start="$start_time" -v end="$end_time" 'BEGIN {
      wall = end - start; g = 100 * game / per_second / wall; a = 100 * anchor / per_second / wall
      printf "%-22s game %5.2f %%   anchor %5.2f %%   game/anchor 1/%.1f (target at most 1/8)\n", phase, g, a, (g > 0 ? a / g : 999)
    }'
}

echo "window host and anchor, share of one core over the same wall time ($(nproc) cores):"
sleep 1
measure "logo and title" 12
press space
sleep 3
(for _ in $(seq 30); do press Up; sleep 0.3; press Home; sleep 0.3; press Right; sleep 0.3; done) &
keys_pid=$!
pids+=("$keys_pid")
measure "a match with keys" 15
kill "$keys_pid" 2> /dev/null && wait "$keys_pid" 2> /dev/null || true
press question
sleep 2
measure "help" 10
press Escape
sleep 2
press Escape
sleep 12
measure "goodbye prompt" 10
kill -0 "$game_pid" 2> /dev/null || { echo "window_bench: the game ended early; its stderr:" >&2; cat "$work_dir/game.err" >&2; exit 1; }
kill "$game_pid" 2> /dev/null && wait "$game_pid" 2> /dev/null || true

echo
echo "the window host's sound, beside the anchor:"
(cd "$work_dir" && "$sound_bench")
