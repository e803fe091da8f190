#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehavior-
# Sanitizer), writes their seed inputs, runs every target for a bounded time
# and prints executions, wall time and coverage per target.
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
#   seconds-per-target  default 10
#   target...           names such as ResTable_fuzzer; default: every target
# Environment:
#   MIVO_FUZZ_BUILD    build directory (default <repo>/build-fuzz)
#   MIVO_FUZZ_WORK     corpora, logs and crash files (default <build>/fuzz-work)
#   MIVO_FUZZ_JOBS     targets run at the same time (default 4)
#   MIVO_FUZZ_TIMEOUT  seconds one input may take before it counts as a hang (default 10)
#   MIVO_FUZZ_RSS_MB   memory limit of a target in MB (default 2048)
#   MIVO_BUILD_JOBS    build parallelism (default 4)
# Exits 1 when any target reports a crash, leak, hang or sanitizer error; the
# input is then kept under <work>/artifacts/<target>/ and the log is printed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
shift || true
build=${MIVO_FUZZ_BUILD:-$root/build-fuzz}
work=${MIVO_FUZZ_WORK:-$build/fuzz-work}
jobs=${MIVO_FUZZ_JOBS:-4}
timeout=${MIVO_FUZZ_TIMEOUT:-10}
rss=${MIVO_FUZZ_RSS_MB:-2048}

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "fuzz.sh: seconds per target must be a positive number, not '$seconds'" >&2
  exit 2
fi

# clang and its fuzzer runtime come from the Debian packages.
if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  MIVO_WITH_FUZZERS=1 "$root/scripts/install-deps.sh"
fi

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DMIVO_BUILD_FUZZERS=ON \
    -DMIVO_BUILD_TESTS=OFF >/dev/null
fi
ninja -C "$build" -j "${MIVO_BUILD_JOBS:-4}" >/dev/null

# Every built target, or the ones asked for.
mapfile -t all < <(find "$build" -name '*_fuzzer' -type f -perm -u+x -not -path '*/CMakeFiles/*' | sort)
targets=()
if (($#)); then
  for want in "$@"; do
    found=
    for t in "${all[@]}"; do [[ $(basename "$t") == "$want" ]] && found=$t; done
    [[ -n $found ]] || { echo "fuzz.sh: no target named $want in $build" >&2; exit 2; }
    targets+=("$found")
  done
else
  targets=("${all[@]}")
fi
((${#targets[@]})) || { echo "fuzz.sh: no fuzz targets were built" >&2; exit 1; }

# Seeds come from the project's own fixture builders, through the seed mode
# of a target linked with them, and from the test images in tests/data.
seeds=$work/seeds
rm -rf "$seeds"
seeder=$(find "$build" -name ResTable_fuzzer -type f -perm -u+x -not -path '*/CMakeFiles/*' | head -n1)
if [[ -z $seeder ]] || ! MIVO_FUZZ_WRITE_SEEDS=$seeds "$seeder"; then
  echo "fuzz.sh: could not write the seed inputs" >&2
  exit 1
fi
# PNG seeds are the test images: PngSuite, good and corrupt, and nine-patches.
mkdir -p "$seeds/png"
cp "$root"/tests/data/pngsuite/*.png "$root"/tests/data/ninepatch/*.png "$seeds/png/"

# The kind of input a target reads (its seed directory and dictionary) is
# named by the one-word file scripts/fuzz/kinds/<target>, so that a new
# target needs no edit here.
kind_of() {
  local file=$root/scripts/fuzz/kinds/$1
  if [[ -f $file ]]; then
    tr -d '[:space:]' <"$file"
  else
    echo none
  fi
}

run_one() {
  local bin=$1 name kind corpus log start end
  name=$(basename "$bin")
  kind=$(kind_of "$name")
  corpus=$work/corpus/$name
  log=$work/logs/$name.log
  # Crash files of an earlier run are kept aside, so that this run's result
  # is what the report shows.
  if compgen -G "$work/artifacts/$name/*" >/dev/null; then
    mkdir -p "$work/artifacts-previous/$name"
    mv "$work/artifacts/$name"/* "$work/artifacts-previous/$name/"
  fi
  mkdir -p "$corpus" "$work/logs" "$work/artifacts/$name"
  local args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss"
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/artifacts/$name/")
  local dict=$root/scripts/fuzz/$kind.dict
  [[ $kind == pool || $kind == xml || $kind == table ]] && dict=$root/scripts/fuzz/chunks.dict
  [[ -f $dict ]] && args+=(-dict="$dict")
  local dirs=("$corpus")
  [[ -d $seeds/$kind ]] && dirs+=("$seeds/$kind")
  [[ -d $root/tests/fuzz_regressions/$name ]] && dirs+=("$root/tests/fuzz_regressions/$name")
  start=$(date +%s.%N)
  local rc=0
  timeout $((seconds + timeout + 120)) "$bin" "${args[@]}" "${dirs[@]}" >"$log" 2>&1 || rc=$?
  end=$(date +%s.%N)
  echo "$rc $(awk "BEGIN { print $end - $start }")" >"$work/logs/$name.result"
}

rm -f "$work"/logs/*.result
running=0
for bin in "${targets[@]}"; do
  run_one "$bin" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-24s %-7s %12s %9s %7s %8s\n' target result executions wall_s cov ft
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  log=$work/logs/$name.log
  read -r rc wall <"$work/logs/$name.result"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=ok
  if [[ $rc != 0 ]] || compgen -G "$work/artifacts/$name/*" >/dev/null; then
    result=FAILED
    failed=1
  fi
  printf '%-24s %-7s %12s %9.1f %7s %8s\n' "$name" "$result" "${execs:-?}" "$wall" "${cov:-?}" "${ft:-?}"
done
if ((failed)); then
  for bin in "${targets[@]}"; do
    name=$(basename "$bin")
    if compgen -G "$work/artifacts/$name/*" >/dev/null || [[ $(cut -d' ' -f1 "$work/logs/$name.result") != 0 ]]; then
      echo "---- $name ($work/logs/$name.log)"
      grep -E -A30 'ERROR|runtime error|SUMMARY|timeout after|out-of-memory' "$work/logs/$name.log" | head -n 60
      ls "$work/artifacts/$name/"
    fi
  done
  exit 1
fi
