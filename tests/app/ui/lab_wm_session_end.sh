#!/bin/sh
# A window started with a report it cannot show puts up the error box; one
# termination signal (a session end) must end the program: the box closes
# and the window does not come back. Runs in the lab on a virtual screen
# (tests/with_window_manager). Usage: lab_wm_session_end.sh PROGRAM
program=$1
command -v xwininfo >/dev/null || { echo "xwininfo is missing; skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Sparse, and larger than any report the program reads.
truncate -s 200M "$work/huge.htmx"
windows() { xwininfo -root -tree 2>/dev/null | grep -E '"( BŁĄD !|Do VE Vezover)"'; }

"$program" "$work/huge.htmx" >"$work/out.log" 2>&1 &
pid=$!
i=0
until windows | grep -q 'BŁĄD'; do
  i=$((i + 1))
  if [ $i -gt 240 ] || ! kill -0 $pid 2>/dev/null; then
    echo "FAIL: no error box within 60 s"; kill -KILL $pid 2>/dev/null; cat "$work/out.log"; exit 1
  fi
  sleep 0.25
done
kill -TERM $pid
i=0
while kill -0 $pid 2>/dev/null; do
  i=$((i + 1))
  if [ $i -gt 40 ]; then
    echo "FAIL: still running 10 s after SIGTERM; its windows:"; windows
    kill -KILL $pid 2>/dev/null; exit 1
  fi
  sleep 0.25
done
wait $pid
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: exit code $rc after SIGTERM"; cat "$work/out.log"; exit 1; }
echo "PASS: one SIGTERM ended the program (exit 0) while its error box was up"
