#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest:
# the full build, then the library and reader tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer. Benchmarks are built, not run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"
"$here/scripts/build.sh" build
"$here/scripts/build.sh" build-asan -DMORVANE_SANITIZE=ON -- --target sanitize_tests
export QT_QPA_PLATFORM=offscreen
status=0
echo "== tests"
(cd "$here/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS="abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$here/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900) || status=1
exit $status
