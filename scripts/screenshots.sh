#!/usr/bin/env bash
# Writes a PNG of every window and dialog, in English and in Japanese, into build/screenshots/en
# and build/screenshots/ja. The layout tests bring each window up as the user does (offscreen, with
# the installed DejaVu Sans and IPAPGothic fonts) and keep its picture; they also report every
# layout fault they see. Builds what is missing first. Usage: scripts/screenshots.sh [BUILD_DIR]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
out="$here/$build/screenshots"
programs=(layout_program_tests layout_stelbrin_tests layout_davrelle_tests)

"$here/scripts/build.sh" "$build" -- --target "${programs[@]}" || exit 1

rm -rf "$out"
mkdir -p "$out"
failed=0
for lang in en ja; do
    case "$lang" in
        ja) locale=ja_JP.UTF-8 ;;
        *) locale=en_US.UTF-8 ;;
    esac
    for program in "${programs[@]}"; do
        log="$out/$program-$lang.log"
        # The whole run in the language, so dates and numbers follow it too.
        if ! (cd "$here/$build" && LC_ALL="$locale" LANG="$locale" QT_QPA_PLATFORM=offscreen \
                MORVANE_BIN_DIR="$here/$build/bin" MORVANE_SCREENSHOT_DIR="$out" \
                "./tests/$program" --gtest_filter="*_$lang:*/$lang" >"$log" 2>&1); then
            echo "layout faults in $program ($lang): see $log"
            failed=1
        fi
    done
done
for lang in en ja; do
    echo "$(ls "$out/$lang" 2>/dev/null | wc -l) pictures in $out/$lang"
done
exit "$failed"
