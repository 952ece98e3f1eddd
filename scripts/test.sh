#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite: host, page, end-to-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

status=0
echo "== host suites"
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1

echo "== page suites"
(cd page && npm run typecheck && npm test) || status=1

if [ -x tests/e2e/run.sh ]; then
  echo "== end-to-end suite"
  tests/e2e/run.sh || status=1
fi
exit $status
