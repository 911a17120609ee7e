# Sourced by the window benchmarks: a PulseAudio server of the run's own, nothing but a null sink,
# with a socket in the run's directory, so that the game plays through a real sound server.
#
# start_null_sink DIR NAME starts it (NAME names the benchmark in messages), sets null_sink_pid,
# exports PULSE_SERVER and SDL_AUDIODRIVER, and returns once the server answers; exits 1 if it
# does not start.
start_null_sink() {
  local dir=$1 name=$2
  mkdir -p "$dir/runtime"
  XDG_RUNTIME_DIR=$dir/runtime HOME=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=bench" -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/pulse" \
    > "$dir/pulse.log" 2>&1 &
  null_sink_pid=$!
  export PULSE_SERVER=unix:$dir/pulse SDL_AUDIODRIVER=pulseaudio
  for _ in $(seq 50); do
    pactl info > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "$name: PulseAudio did not start:" >&2
  cat "$dir/pulse.log" >&2
  exit 1
}
