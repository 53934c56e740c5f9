#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WITH_WINDOWS=0 source "$ROOT/scripts/setup.sh"
exec "$BUILD_DIR/rubrica" "$@"
