#!/bin/bash
# The options without a window link no Qt Widgets and no window code: the
# probe built from them alone names no widget library among the libraries
# it needs, and answers --help with no display at all.
# (Qt Print Support itself needs Qt Widgets at run time: `ldd` lists it
# through that library, which is why the probe's own list is read.)
set -u
probe=$1
needed=$(readelf -d "$probe" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
echo "$needed"
fail=0
if grep -q 'libQt6Widgets' <<<"$needed"; then echo "FAIL: links Qt Widgets"; fail=1; fi
for lib in libQt6Gui libQt6Network libQt6Core; do
  grep -q "$lib" <<<"$needed" || { echo "FAIL: $lib missing (the check would prove nothing)"; fail=1; }
done
if nm -C "$probe" | grep -E ' [TW] (RubricaFrm|QWidget|QApplication)::' >/dev/null; then
  echo "FAIL: window code linked in"; fail=1
fi
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$probe" --help) || { echo "FAIL: --help"; fail=1; }
grep -q -- '--export FILE' <<<"$help" || { echo "FAIL: --help text"; fail=1; }
exit $fail
