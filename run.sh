#!/usr/bin/env bash
# Installs what is missing, builds Morvane with the libraries it loads (not the tests) and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" build -- --target program
exec "$here/build/bin/Morvane" "$@"
