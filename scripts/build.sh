#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh DIR [cmake args...] [-- build args...]
# The tree is configured again whenever its cmake arguments differ from those it was configured
# with, so a new argument takes effect; configure errors are shown.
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
tree="$here/$dir"
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cfg[@]}")
stamp="$tree/.morvane-configure-args"
wanted="$(printf '%s\n' "${args[@]}")"
if [ ! -f "$tree/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  rm -f "$stamp"
  mkdir -p "$tree"
  # Its progress goes to a log; a failure prints the log, and warnings (stderr) always show.
  if ! cmake -S "$here" -B "$tree" "${args[@]}" >"$tree/configure.log"; then
    cat "$tree/configure.log" >&2
    echo "build.sh: configuring $dir failed" >&2
    exit 1
  fi
  printf '%s\n' "$wanted" >"$stamp"
fi
# MORVANE_JOBS caps the parallel jobs where several builds share one machine.
cmake --build "$tree" --parallel "${MORVANE_JOBS:-$(nproc)}" ${bld[@]+"${bld[@]}"}
