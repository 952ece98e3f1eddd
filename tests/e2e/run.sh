#!/usr/bin/env bash
# Runs the end-to-end suite against build/host/shell/tolve; every test starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
[ -d node_modules ] || npm ci --no-audit --no-fund
exec node --test --test-concurrency=1 --test-reporter=spec ./*.test.mjs
