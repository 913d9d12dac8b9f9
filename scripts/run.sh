#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Almiko on the sample day files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build"
if [ -x "$top/build/shell/almiko" ]; then
    exec "$top/build/shell/almiko" "$top/examples"
else
    exec "$top/build/cli/almiko-cli" -d "$top/examples" today
fi
