#!/usr/bin/env bash
# scripts/check-layers must refuse each kind of upward include: planted one at a
# time into a copy of src/, each must make it fail and be named in its output.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plants=(
  "input/site.cpp|#include \"shell/fatal_error.h\""
  "orbit/gps_time.cpp|#include \"platform/clock.h\""
  "platform/text_file.cpp|#include \"orbit/gps_time.h\""
  "sp3/sp3_reader.cpp|#include \"screens/realtime_display.h\""
  "sp3/lla_summary.cpp|#include \"sky/sky_view.h\""
  "sky/sky_view.cpp|#include \"screens/sky_plot.h\""
  "common/notes.cpp|#include \"input/almanac.h\""
  "common/notes.cpp|#include <signal.h>"
  "common/numbers.cpp|#include \"sky/horizon.h\""
  "sky/horizon.cpp|#include \"sp3/sp3_reader.h\""
)
"$root/scripts/check-layers" "$root/src" >/dev/null || { echo "the sources themselves fail"; exit 1; }
for plant in "${plants[@]}"; do
  file=${plant%%|*}
  line=${plant#*|}
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
  printf '%s\n' "$line" >>"$work/src/$file"
  if output=$("$root/scripts/check-layers" "$work/src"); then
    echo "not refused: $line in $file"
    exit 1
  fi
  grep -q "^$file:" <<<"$output" || { echo "not named: $file in: $output"; exit 1; }
done
echo "every planted upward include was refused"
