#!/usr/bin/env bash
# The installed desktop entry and metainfo validate, the desktop entry names the window's class,
# and the manual page renders without a warning and lists the variables and exit statuses the host
# contract (its second argument) lists, no more and no fewer.
set -euo pipefail
prefix=$1
contract=$2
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

# section NAME: the page's source lines of that section.
section() { gzip -dc "$page" | sed -n "/^\.SH \"\?$1\"\?\$/,/^\.SH /p"; }
sorted_words() { tr ' ' '\n' | sed '/^$/d' | sort -un | tr '\n' ' '; }
# A variable only tests may set is the contract's alone.
contract_variables=$(grep -o 'ZOOMLING_[A-Z_]*' "$contract" | grep -v '^ZOOMLING_TEST_' | sort -u | tr '\n' ' ')
page_variables=$(section ENVIRONMENT | sed -n 's/^\.BI\? \(ZOOMLING_[A-Z_]*\).*/\1/p' | sort -u | tr '\n' ' ')
[ "$page_variables" = "$contract_variables" ] ||
  fail "the manual page's variables: $page_variables; the host contract's: $contract_variables"
# The statuses are the numbers in the last column of the contract's table of how a run ends.
contract_statuses=$(sed -n '/^| how | exit status |$/,/^$/p' "$contract" | sed -n 's/.*| \([^|]*\) |$/\1/p' |
  grep -oE '\b[0-9]+\b' | sorted_words)
page_statuses=$(section "EXIT STATUS" | sed -n 's/^\.B \([0-9]*\)$/\1/p' | sorted_words)
[ "$page_statuses" = "$contract_statuses" ] ||
  fail "the manual page's exit statuses: $page_statuses; the host contract's: $contract_statuses"
exit $failed
