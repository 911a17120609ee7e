#!/usr/bin/env bash
# The installed desktop entry and metainfo validate, the desktop entry names the window's class,
# and the manual page (its variables and statuses made from the host contract's tables) renders
# without a warning.
set -euo pipefail
prefix=$1
app_id=io.github.zoomling.zoomling
failed=0
fail() { echo "FAILED: $*"; failed=1; }

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "StartupWMClass=$app_id" "$prefix/share/applications/$app_id.desktop" || fail "StartupWMClass is not $app_id"

page=$prefix/share/man/man6/zoomer.6.gz
warnings=$(gzip -dc "$page" | groff -ww -man -z 2>&1) || fail "groff"
[ -z "$warnings" ] || fail "groff -ww: $warnings"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man"
[ -z "$warnings" ] || fail "man --warnings: $warnings"
for section in NAME SYNOPSIS OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS"; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -qx "$section" || fail "the manual page has no $section"
done

exit $failed
