# Sourced by the window benchmarks: a folder of the run's own (work_dir), removed at the end with
# every process listed in pids ended first, and a virtual X server for the game's window.
#
# start_xvfb FIRST_NUMBER starts the server on the first free display number from FIRST_NUMBER on
# (its log in work_dir), at the size SCREEN gives (1024x768x24 by default), adds it to pids,
# exports DISPLAY, and returns once the server answers xdotool.
work_dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; done
  rm -rf "$work_dir"
}
trap cleanup EXIT

start_xvfb() {
  local display_number=$1
  while [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]]; do
    display_number=$((display_number + 1))
  done
  Xvfb ":$display_number" -screen 0 "${SCREEN:-1024x768x24}" -nolisten tcp > "$work_dir/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=":$display_number"
  for _ in $(seq 50); do
    xdotool getmouselocation > /dev/null 2>&1 && break
    sleep 0.1
  done
}
