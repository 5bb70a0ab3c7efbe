#!/bin/sh
# The window program as a user starts it: while no page was shown it has
# loaded neither the web engine nor Qt Quick nor an OpenGL driver; a report
# handed to it then shows in its own viewer, loaded from the viewer's
# module. Runs in the lab on a virtual screen (tests/with_window_manager).
# Usage: lab_wm_viewer_module.sh PROGRAM
program=$1
command -v xwininfo >/dev/null || { echo "xwininfo is missing; skipped"; exit 77; }
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL $pid 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/out.log" 2>/dev/null; exit 1; }
window() { xwininfo -root -tree 2>/dev/null | grep -q "\"$1\""; }
wait_window() {
  i=0
  until window "$1"; do
    i=$((i + 1))
    { [ $i -gt 240 ] || ! kill -0 $pid 2>/dev/null; } && return 1
    sleep 0.25
  done
}
heavy() { grep -E 'libQt6WebEngine|libQt6Quick|libLLVM|_dri\.so|dovevezover-webview' /proc/$pid/maps; }

"$program" --scan 1,7,20 --preset turbo --no-upnp --save-htmx "$work/lab.htmx" >/dev/null 2>&1 \
  || fail "the console scan wrote no report"

"$program" >"$work/out.log" 2>&1 &
pid=$!
wait_window 'Do VE Vezover' || fail "no window within 60 s"
sleep 1
found=$(heavy) && fail "loaded before any page was shown: $(echo "$found" | awk '{print $6}' | sort -u | tr '\n' ' ')"

# Handed to the running window, as a double click on the file does.
"$program" "$work/lab.htmx" >>"$work/out.log" 2>&1 || fail "the report was not handed over"
wait_window 'WEB Browser' || fail "no viewer window within 60 s"
grep -q 'dovevezover-webview' /proc/$pid/maps || fail "the viewer window came without the module"
grep -q 'report viewer cannot start' "$work/out.log" && fail "the viewer did not start"
grep -q 'initialized from a plugin' "$work/out.log" && fail "the web engine's plugin warning reached the terminal"
kill -TERM $pid
wait $pid
pid=
echo "PASS: no web engine until the report, which showed in the viewer's module"
