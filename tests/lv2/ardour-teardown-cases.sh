#!/usr/bin/env bash
# The Ardour test's judge of a non-zero exit, on a table of logs: only a crash in Ardour's
# teardown after the marker passes.
set -euo pipefail
source "$(dirname "$0")/ardour-teardown.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

cases=0 failures=0
# expected status log (\n between lines)
check() {
  local expected=$1 status=$2 name=$4 verdict=pass
  cases=$((cases + 1))
  printf '%b\n' "$3" >"$log"
  ardour_crashed_in_teardown "$status" "$log" >/dev/null || verdict=fail
  if [ "$verdict" != "$expected" ]; then
    echo "FAIL: $name: exit $status judged $verdict, expected $expected" >&2
    failures=$((failures + 1))
  fi
}

check pass 134 'exported\nButler drops pool trash\ndouble free or corruption (!prev)' "abort, double free"
check pass 134 'exported\nButler drops pool trash\nfree(): invalid next size (normal)' "abort, invalid next size"
check pass 134 'exported\nButler drops pool trash\ncorrupted size vs. prev_size' "abort, corrupted size"
check pass 134 'exported\nButler drops pool trash\nmunmap_chunk(): invalid pointer' "abort, munmap_chunk"
check pass 139 'exported\nButler drops pool trash' "segmentation fault in teardown"
check fail 134 'exported\nButler drops pool trash' "abort without a heap message"
check fail 134 'exported\ndouble free or corruption (!prev)' "abort before the teardown"
check fail 139 'Butler drops pool trash\nexported' "teardown line before the marker"
check fail 139 'Butler drops pool trash' "crash before the export"
check fail 134 'exporting\nButler drops pool trash\ndouble free or corruption (out)' "no marker"
check fail 1 'exported\nButler drops pool trash' "a plain failure"
check fail 124 'exported\nButler drops pool trash' "a timeout"
check fail 137 'exported\nButler drops pool trash\ndouble free or corruption (out)' "killed"

[ "$failures" -eq 0 ] && echo "ardour teardown: $cases cases judged as expected"
exit $((failures > 0))
