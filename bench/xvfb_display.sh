# Sourced by the window benchmarks: a virtual X server of the run's own for the game's window.
#
# start_xvfb DIR FIRST_NUMBER starts it on the first free display number from FIRST_NUMBER on
# (its log in DIR), sets xvfb_pid, exports DISPLAY, and returns once the server answers xdotool.
start_xvfb() {
  local dir=$1 display_number=$2
  while [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]]; do
    display_number=$((display_number + 1))
  done
  Xvfb ":$display_number" -screen 0 1024x768x24 -nolisten tcp > "$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display_number"
  for _ in $(seq 50); do
    xdotool getmouselocation > /dev/null 2>&1 && break
    sleep 0.1
  done
}
