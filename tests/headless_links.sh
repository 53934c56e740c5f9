#!/bin/bash
# The options without a window link no widget code: the probe built from
# them alone calls no function of Qt Widgets and holds no window of ours,
# and answers --help with no display at all. The program itself, given as
# the second argument, does call Qt Widgets: the check can fail.
# (Qt Print Support needs Qt Widgets at run time, so the library itself is
# loaded through it: what is checked is what our code uses.)
set -u
probe=$1
program=${2:-}
fail=0

widget_calls() {  # the symbols of Qt Widgets that the file calls
  local widgets
  widgets=$(ldd "$1" | awk '/libQt6Widgets/{print $3}')
  [ -n "$widgets" ] || return 0
  comm -12 <(nm -D --defined-only "$widgets" | awk '{print $3}' | sed 's/@.*//' | sort -u) \
           <(nm -D --undefined-only "$1" | awk '{print $2}' | sed 's/@.*//' | sort -u)
}

calls=$(widget_calls "$probe")
if [ -n "$calls" ]; then
  echo "FAIL: the options without a window call Qt Widgets:"
  c++filt <<<"$calls" | head -20
  fail=1
fi
for lib in libQt6Gui libQt6Network libQt6Core; do
  ldd "$probe" | grep -q "$lib" || { echo "FAIL: $lib missing (the check would prove nothing)"; fail=1; }
done
if nm -C "$probe" | grep -E ' [TtWw] (RubricaFrm|MainWindowControls|NameChooser)::' >/dev/null; then
  echo "FAIL: window code linked in"; fail=1
fi
if [ -n "$program" ] && [ -z "$(widget_calls "$program")" ]; then
  echo "FAIL: the program calls no Qt Widgets either: the check proves nothing"; fail=1
fi
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$probe" --help) || { echo "FAIL: --help"; fail=1; }
grep -q -- '--export FILE' <<<"$help" || { echo "FAIL: --help text"; fail=1; }
[ $fail = 0 ] && echo "no widget code in the options without a window"
exit $fail
