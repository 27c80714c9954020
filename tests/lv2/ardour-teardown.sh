# Ardour 7.3's headless session aborts now and then in its own teardown, after close_session()
# has begun ("Butler drops pool trash"): by SIGABRT with one of glibc's heap messages, or by
# SIGSEGV. Its script prints (and flushes) "exported" once the work is done, before it closes.
# Sourced.

# ardour_crashed_in_teardown STATUS LOG: true, saying so, when a non-zero exit is such a crash
# after the work was done; false for any other exit or a crash before the marker.
ardour_crashed_in_teardown() {
  local status=$1 log=$2 heap
  [ "$status" -eq 134 ] || [ "$status" -eq 139 ] || return 1
  awk '/^exported$/ { m = 1 } m && /Butler drops pool trash/ { t = 1 } END { exit !t }' "$log" ||
    return 1
  heap=$(sed -n '/Butler drops pool trash/,$p' "$log" |
    grep -oE 'double free or corruption[^)]*\)?|free\(\): invalid [a-z ]*|corrupted [a-z ]*|munmap_chunk\(\): invalid pointer|malloc\(\): [a-z ]*' |
    head -1) || true
  # An abort without a heap message is an assertion or an abort of somebody's own.
  if [ "$status" -eq 134 ] && [ -z "$heap" ]; then
    return 1
  fi
  echo "ardour: Ardour crashed in its own teardown after the export (exit $status${heap:+, \"$heap\"}); judged by the work it did"
}

# run_ardour_session SCRIPT: runs the Lua script in ardour7-lua, its output in ardour.log, and
# fails (through the caller's fail) unless the work was done and Ardour exited 0 or crashed
# only in its teardown.
run_ardour_session() {
  local status=0
  timeout 120 ardour7-lua "$1" >ardour.log 2>&1 || status=$?
  grep -qx exported ardour.log || fail "no export (exit $status): $(tail -20 ardour.log)"
  if [ "$status" -ne 0 ]; then
    ardour_crashed_in_teardown "$status" ardour.log ||
      fail "ardour7-lua exited $status: $(tail -20 ardour.log)"
  fi
}
