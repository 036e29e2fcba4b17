#!/usr/bin/env bash
# Runs each libFuzzer target of BUILD_DIR (configured with -DLYSSOR_FUZZ=ON and clang++) for
# SECONDS seconds, starting from its committed corpus under fuzz/corpus/<target>, so that a short
# run goes on where the last long one ended. The shared sample packets, when present, are added
# as seeds. New inputs go to a scratch folder, never into the committed corpus (merge them by
# hand, see the README). Exits non-zero when a target finds a crash; its reproducer is kept under
# BUILD_DIR/fuzz-artifacts. The seed is fixed (LYSSOR_FUZZ_SEED changes it) so that a run in CI
# repeats the inputs of the last one.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
samples=${LYSSOR_SHARED_DIR:-$root/../shared}/samples/packets
targets=(fuzz_container fuzz_binary fuzz_xml fuzz_filter fuzz_catalogue_import fuzz_work_folder fuzz_sheets)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

status=0
for target in "${targets[@]}"; do
    exe=$build/fuzz/$target
    if [ ! -x "$exe" ]; then
        echo "run-fuzzers: $exe is missing (build the fuzz targets first)" >&2
        exit 2
    fi
    seeds=$work/seeds-$target
    mkdir -p "$seeds" "$work/corpus-$target"
    if [ -d "$samples" ]; then
        for f in "$samples"/*; do
            # Small samples make better seeds; the large ones only slow each run down.
            if [ "$(stat -c %s "$f")" -le 65536 ]; then
                case "$target:$f" in
                    fuzz_binary:*.cds | fuzz_xml:*.xml | fuzz_container:*) cp "$f" "$seeds/" ;;
                esac
            fi
        done
    fi
    echo "== $target: ${seconds}s"
    if ! "$exe" "$work/corpus-$target" "$root/fuzz/corpus/$target" "$seeds" \
        -max_total_time="$seconds" -seed="${LYSSOR_FUZZ_SEED:-1}" -rss_limit_mb=2048 -timeout=20 -max_len=131072 \
        -artifact_prefix="$artifacts/$target-" -print_final_stats=1 >"$work/$target.log" 2>&1; then
        echo "run-fuzzers: $target failed; reproducer under $artifacts" >&2
        tail -n 60 "$work/$target.log" >&2
        status=1
    else
        grep -E "^stat::number_of_executed_units|^Done|cov: " "$work/$target.log" | tail -n 2 || true
    fi
done
exit $status
