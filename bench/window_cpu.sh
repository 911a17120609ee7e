#!/usr/bin/env bash
# How much of one core the game takes on the window host through a match: at the default settings
# every frame pauses with a Delay of 50 ms, and the host must sleep through those pauses, not spin:
# the target is at most 1 %. At `0 2` (no pause) the frames follow one another at the speed of the
# emulated machine (ZOOMLING_MACHINE, default 386); the host still sleeps whenever virtual time is
# ahead of the wall clock, and must stay far below a busy loop's 100 %. For comparison, an emulator
# running a DOS program that busy-waits takes about 9 % of a core on the same machine.
#
# It runs the built game in a virtual X server, presses Space to leave the maker's logo (which
# starts the match), lets the match settle, then reads the process's CPU time (all its threads,
# user and system) over a stretch of wall time.
#
# Usage: bench/window_cpu.sh [BUILD_DIR] [SECONDS] [DELAY PRECISION]
#   BUILD_DIR  where zoomer was built (default: build)
#   SECONDS    how long to measure (default: 20)
#   DELAY PRECISION  the game's command line (default: none, the default settings)
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool).
# Sound: the game plays through a PulseAudio null sink that this script starts with a socket of
# its own, as it would through a player's sound server; without pulseaudio installed, or with
# SDL_AUDIODRIVER set, SDL picks the device as it would for a player (SDL_AUDIODRIVER=dummy: SDL's
# stand-in device, which wakes its thread every 5 ms buffer, about 0.3 % of a core of its own).
# SCREEN sets the virtual screen (default 1024x768x24, where the window opens at 640 x 480;
# 1920x1080x24 opens it at 960 x 720).
set -euo pipefail

build_dir=${1:-build}
seconds=${2:-20}
game_arguments=("${@:3}")
zoomer=$(realpath "$build_dir/shell/zoomer")
settle_seconds=4

for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "window_cpu: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
[[ -x $zoomer ]] || { echo "window_cpu: no zoomer in $build_dir (build it first)" >&2; exit 2; }

source "$(dirname "$0")/window_run.sh"

sound="SDL's choice of device (SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-unset})"
if [[ -z ${SDL_AUDIODRIVER:-} ]] && command -v pulseaudio > /dev/null && command -v pactl > /dev/null; then
  source "$(dirname "$0")/pulse_null_sink.sh"
  start_null_sink "$work_dir" window_cpu
  pids+=("$null_sink_pid")
  sound="a PulseAudio null sink"
fi

start_xvfb 90

# The game checks its description file in the current directory at every start.
cp "$(dirname "$zoomer")/file_id.diz" "$work_dir/"
cd "$work_dir"
ZOOMLING_HOST=window "$zoomer" "${game_arguments[@]}" > game.out 2> game.err &
game_pid=$!
pids+=("$game_pid")

window_id=$(timeout 10 xdotool search --sync --name '^Zoomling$' | head -n 1) || {
  echo "window_cpu: the game's window did not appear; its stderr:" >&2
  cat game.err >&2
  exit 1
}
# A key ends the logo and the match begins; more Spaces do nothing in a match, and make sure
# one arrives once the window can take it.
for _ in 1 2 3; do
  sleep 1
  timeout 5 xdotool windowfocus --sync "$window_id" key space || true
done
sleep "$settle_seconds"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_time=$(date +%s.%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_time=$(date +%s.%N)

kill -0 "$game_pid" 2> /dev/null || { echo "window_cpu: the game ended early; its stderr:" >&2; cat game.err >&2; exit 1; }
awk -v ticks=$((end_ticks - start_ticks)) -v per_second="$ticks_per_second" -v start="$start_time" -v end="$end_time" \
  -v settings="${game_arguments[*]:-default settings}" -v machine="${ZOOMLING_MACHINE:-386}" -v sound="$sound" \
  -v target="$([[ ${#game_arguments[@]} -eq 0 ]] && echo "target at most 1 %%; ")" \
  'BEGIN { wall = end - start; printf "window host, %s, machine %s, sound through %s: %.2f %% of one core over %.1f s of a match (" target "a busy loop: 100 %%; a busy-waiting DOS emulator: about 9 %%)\n", settings, machine, sound, 100 * ticks / per_second / wall, wall }'
if [[ -s game.err ]]; then
  echo "the game's stderr:"
  cat game.err
fi
