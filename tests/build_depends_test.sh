#!/usr/bin/env bash
# The source package builds from its Build-Depends alone: every package script/dependencies installs
# to build the game and its video module is one of them (g++ comes with build-essential, which
# Debian's builders always have). A library added to the build but not to debian/control breaks the
# distribution build only, where no developer's machine has it already.
set -euo pipefail
source_dir=$1
source "$source_dir/script/dependencies"
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$source_dir/debian/control" |
  sed -e 's/^Build-Depends://' | tr ',' '\n' | sed -e 's/[[(<].*//' -e 's/ //g' | grep -v '^$')
missing=()
for package in "${zoomling_play_packages[@]}" "${zoomling_video_packages[@]}"; do
  [ "$package" = g++ ] && continue
  grep -qx -- "$package" <<<"$build_depends" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAILED: debian/control's Build-Depends lack: ${missing[*]}"
  exit 1
fi
