#!/usr/bin/env bash
# Builds the fuzz preset and runs each libFuzzer target for SECONDS (default
# 60) on a copy of its seed corpus (fuzz/corpus/<target>/). Fails when any
# target finds a crash, a sanitizer report, a time-out or a memory blow-up;
# the input that did it is kept under build/fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: report_descriptor
#                                             scenario dialog_reports
#                                             calibration_file recording
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(report_descriptor scenario dialog_reports calibration_file recording)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for t in "${targets[@]}"; do
  bin=build/fuzz/fuzz/fuzz_$t
  [ -x "$bin" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  findings=build/fuzz/findings/$t
  mkdir -p "$work/$t" "$findings"
  cp fuzz/corpus/"$t"/* "$work/$t"/
  extra=()
  case $t in
    scenario) extra+=(-dict=fuzz/scenario.dict) ;;
    calibration_file) extra+=(-dict=fuzz/calibration.dict) ;;
  esac
  echo "== fuzz $t for ${seconds}s"
  log=$work/$t.log
  # One unit may take at most 30 s (a loaded machine and the sanitizers slow
  # the largest scenarios down a lot); -rss_limit_mb also bounds one
  # allocation.
  if "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "${extra[@]}" "$work/$t" >"$log" 2>&1; then
    result=ok
  else
    result="FINDING (input kept in $findings/)"
    status=1
    grep -E 'ERROR|SUMMARY|==[0-9]+==|Test unit written' "$log" | head -20 || true
  fi
  # The last status line: DONE, or the last one before a finding.
  done_line=$(grep -E '^#[0-9]+[[:space:]]' "$log" | grep ' cov: ' | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\) .*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$done_line")
  echo "fuzz $t: $result; executions ${execs:-?} (${rate:-?}/s), coverage ${cov:-?} edges," \
       "${ft:-?} features, corpus ${corp:-?} inputs"
done
exit $status
