#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh DIR [cmake args...] [-- build args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
cfg=(); bld=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; bld=("$@"); break; fi
  cfg+=("$1"); shift
done
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the tree, so that two checkouts of one tree share their cached objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$here/$dir/build.ninja" ]; then
  cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cfg[@]}" >/dev/null
fi
# MORVANE_JOBS caps the parallel jobs where several builds share one machine.
cmake --build "$here/$dir" --parallel "${MORVANE_JOBS:-$(nproc)}" "${bld[@]}"
