#!/usr/bin/env bash
# A fresh machine's first command: install what is missing, build Korvalin in
# Release and install Korvalin.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
