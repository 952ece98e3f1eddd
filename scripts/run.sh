#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor; an optional argument names a document.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/host/shell/tolve "$@"
