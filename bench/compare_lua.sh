#!/usr/bin/env bash
# The counting loop, whole process, beside Lua 5.4 on the same loop:
#   bench/compare_lua.sh [BUILD_DIR] [RUNS]
# Runs both alternately RUNS times (5 by default) and prints the best time of
# each and their ratio. Needs a release build (build/ by default); skips with
# a note when lua5.4 is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
if ! command -v lua5.4 >/dev/null; then
  echo "compare_lua: lua5.4 is not installed; skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A game of one script: the demo's settings without its archive.
sed -e '7s/.*/\r/' -e '8s/.*/\r/' demo/DEMO.cfg > "$work/LOOP.cfg"
cat > "$work/loop.s" <<'SCRIPT'
continuous_on
while v[1] < 5000000
  let_add v[1], v[1], 1
  let v[2], v[2] + (v[1] & 7)
endwhile
end
SCRIPT
cat > "$work/loop.lua" <<'SCRIPT'
local v = {0, 0}
while v[1] < 5000000 do
  v[1] = v[1] + 1
  v[2] = v[2] + (v[1] & 7)
end
SCRIPT
echo end > "$work/end.s"
"$build/qelbo-as" -o "$work/INIT.SO4" "$work/loop.s"
mkdir "$work/empty"
cp "$work/LOOP.cfg" "$work/empty/"
"$build/qelbo-as" -o "$work/empty/INIT.SO4" "$work/end.s"

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
best_q= best_l= best_e=
for ((i = 0; i < runs; i++)); do
  q=$(seconds "$build/qelbo" --headless "$work/LOOP.cfg")
  l=$(seconds lua5.4 "$work/loop.lua")
  s=$(seconds "$build/qelbo" --headless "$work/empty/LOOP.cfg")
  [ -z "$best_q" ] || [ "$q" -lt "$best_q" ] && best_q=$q
  [ -z "$best_l" ] || [ "$l" -lt "$best_l" ] && best_l=$l
  [ -z "$best_e" ] || [ "$s" -lt "$best_e" ] && best_e=$s
done
echo "counting loop, best of $runs: qelbo $((best_q / 1000)) ms, lua5.4 $((best_l / 1000)) ms," \
  "ratio $(awk "BEGIN { printf \"%.2f\", $best_q / $best_l }")"
echo "a script that is just end: $((best_e / 1000)) ms"
