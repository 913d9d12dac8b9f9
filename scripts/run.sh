#!/usr/bin/env bash
# Sets up what building and running need, when missing, builds the programs alone (no tests,
# which need packages of their own: scripts/test.sh), and starts Almiko on the sample day files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" run
"$top/scripts/build.sh" "$top/build-run" -DBUILD_TESTING=OFF
exec "$top/build-run/shell/almiko" "$top/examples"
