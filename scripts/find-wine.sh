# Where Wine is (sourced): Debian's wine64 package keeps its loader in
# /usr/lib/wine; the `wine` package, when installed, adds wrappers on PATH.
# WINE and WINESERVER are empty when Wine is not installed.
WINE="$(command -v wine64 || true)"
[ -n "$WINE" ] || { [ -x /usr/lib/wine/wine64 ] && WINE=/usr/lib/wine/wine64; } || true
WINESERVER="$(command -v wineserver64 || true)"
[ -n "$WINESERVER" ] || { [ -x /usr/lib/wine/wineserver64 ] && WINESERVER=/usr/lib/wine/wineserver64; } ||
  WINESERVER="$(command -v wineserver || true)"
