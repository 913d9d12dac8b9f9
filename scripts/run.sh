#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Almiko on the sample day files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build"
exec "$top/build/shell/almiko" "$top/examples"
