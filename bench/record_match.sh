#!/usr/bin/env bash
# Records a session of a player's match in the window, paced to the wall clock on a virtual X
# server, played by a stand-in player of one of two styles. A busy player holds the keypad's
# thrusters (one, or two for a diagonal) for a fifth of a second to two seconds, taps one now and
# then, and pauses up to a second between; a calm one mostly taps, holds a thruster for a second
# at most, and pauses up to two seconds. A held thruster repeats 30 times a second, so the busy
# player gives some three times the keystrokes of the calm one. The recording
# (ZOOMLING_RECORD) is what a window keeps and shares of a match; its link's size is measured by
# the link size benchmark (build/bench/link_size_bench RECORDING...).
#
# Usage: bench/record_match.sh OUTPUT SECONDS [busy|calm] [SEED] [BUILD_DIR]
#        (default: busy, seed 1, build)
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool).
set -euo pipefail

output=$(realpath "$1")
seconds=$2
style=${3:-busy}
RANDOM=${4:-1}
zoomer=$(realpath "${5:-build}")/shell/zoomer
case $style in
  busy) taps=2 longest_hold_ms=1800 longest_pause_ms=900 ;;
  calm) taps=5 longest_hold_ms=800 longest_pause_ms=1900 ;;
  *) echo "record_match: the style is busy or calm, not $style" >&2; exit 2 ;;
esac

for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "record_match: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
[[ -x $zoomer ]] || { echo "record_match: no $zoomer (build it first)" >&2; exit 2; }

source "$(dirname "$0")/window_run.sh"

start_xvfb $((120 + RANDOM % 60))

cp "$(dirname "$0")/../file_id.diz" "$work_dir/"
(cd "$work_dir" && ZOOMLING_HOST=window SDL_AUDIODRIVER=dummy ZOOMLING_RECORD="$output" "$zoomer") \
  > "$work_dir/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
window=$(xdotool search --sync --name '^Zoomling' | head -n 1)
sleep 1.5
xdotool key --window "$window" x

# A number of seconds from a range of milliseconds.
pause() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
thrusters=(KP_Up KP_Down KP_Left KP_Right)
diagonals=(KP_Home KP_Prior KP_End KP_Next)
end=$((SECONDS + seconds))
while ((SECONDS < end)) && kill -0 "$game_pid" 2> /dev/null; do
  choice=$((RANDOM % 10))
  if ((choice < taps)); then
    # a tap, of a diagonal or a straight thruster
    if ((RANDOM % 2)); then
      xdotool key --window "$window" "${diagonals[RANDOM % 4]}"
    else
      xdotool key --window "$window" "${thrusters[RANDOM % 4]}"
    fi
  elif ((choice < taps + 2)); then
    # two straight thrusters held together: their diagonal
    first=${thrusters[RANDOM % 2]}
    second=${thrusters[2 + RANDOM % 2]}
    xdotool keydown --window "$window" "$first"
    sleep "$(pause $((50 + RANDOM % 300)))"
    xdotool keydown --window "$window" "$second"
    sleep "$(pause $((200 + RANDOM % (longest_hold_ms - 300))))"
    xdotool keyup --window "$window" "$first" "$second"
  else
    # one thruster held
    key=${thrusters[RANDOM % 4]}
    xdotool keydown --window "$window" "$key"
    sleep "$(pause $((200 + RANDOM % longest_hold_ms)))"
    xdotool keyup --window "$window" "$key"
  fi
  sleep "$(pause $((80 + RANDOM % longest_pause_ms)))"
done
kill -0 "$game_pid" 2> /dev/null || echo "record_match: the game ended before $seconds s" >&2
