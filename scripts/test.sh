#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
ctest --preset default
