#!/usr/bin/env bash
# A fresh machine's first command: install what the Linux build lacks, build
# Korvalin in Release and install Korvalin.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --linux
scripts/build.sh
