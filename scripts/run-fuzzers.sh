#!/usr/bin/env bash
# Runs each libFuzzer target of BUILD_DIR (configured with -DLYSSOR_FUZZ=ON and clang++) for
# SECONDS seconds. Seeds: the shared sample packets when present, plus a few small generated
# ones. Exits non-zero when a target finds a crash; its reproducer is kept under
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

seed() { # DIR NAME PRINTF-FORMAT
    mkdir -p "$1"
    printf "$3" >"$1/$2"
}

for target in fuzz_container fuzz_binary fuzz_xml; do
    dir=$work/$target
    mkdir -p "$dir"
    if [ -d "$samples" ]; then
        for f in "$samples"/*; do
            # Small samples make better seeds; the large ones only slow each run down.
            if [ "$(stat -c %s "$f")" -le 65536 ]; then
                case "$target:$f" in
                    fuzz_binary:*.cds | fuzz_xml:*.xml | fuzz_container:*) cp "$f" "$dir/" ;;
                esac
            fi
        done
    fi
done

# A binary packet of one 32-bit integer field and one row, and one with a memo and a null.
seed "$work/fuzz_binary" gen1.cds '\x96\x19\xe0\xbd\x01\x00\x00\x00\x18\x00\x00\x00\x01\x00\x01\x00\x00\x00\x03\x00\x00\x00\x25\x00\x02ID\x04\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x2a\x00\x00\x00'
seed "$work/fuzz_binary" gen2.cds '\x96\x19\xe0\xbd\x01\x00\x00\x00\x18\x00\x00\x00\x02\x00\x02\x00\x00\x00\x03\x00\x00\x00\x41\x00\x01M\x04\x00\x4b\x00\x00\x00\x01\x00\x07SUBTYPE\x02\x00\x49\x00\x05\x00Text\x00\x01S\x01\x00\x49\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00ab\x01x\x04\x09'
seed "$work/fuzz_xml" gen1.xml '<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="A" fieldtype="i4"/><FIELD fieldname="B b" attrname="B_b" fieldtype="string" WIDTH="20"/><FIELD attrname="M" fieldtype="bin.hex" SUBTYPE="Text"/><FIELD attrname="D" fieldtype="dateTime"/><FIELD attrname="N" fieldtype="fixed" DECIMALS="2" WIDTH="8"/></FIELDS><PARAMS CHANGE_LOG="1 0 4" LCID="1032"/></METADATA><ROWDATA><ROW RowState="4" A="1" B_b="&#937;\xd9" M="x&#013;&#010;" D="20240229T13:45:07123" N="-1.50"/></ROWDATA></DATAPACKET>'
seed "$work/fuzz_xml" gen2.xml '\xef\xbb\xbf<DATAPACKET><METADATA><FIELDS><FIELD attrname="W" fieldtype="string.uni" WIDTH="40"/><FIELD attrname="B" fieldtype="bin.hex" SUBTYPE="Binary"/><FIELD attrname="T" fieldtype="time"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW W="&#x3a9;" B="AAEC" T="10:00:00000"/></ROWDATA></DATAPACKET>'
cp "$work"/fuzz_binary/gen*.cds "$work"/fuzz_xml/gen*.xml "$work/fuzz_container/"
# A container around the first generated packet (level 0: a stored zlib block, then the length).
if command -v python3 >/dev/null; then
    python3 - "$work/fuzz_binary/gen2.cds" "$work/fuzz_container/gen3" <<'PY'
import sys, zlib, struct
data = open(sys.argv[1], 'rb').read()
open(sys.argv[2], 'wb').write(b'Orvel Compressed Data' + zlib.compress(data, 1) + struct.pack('<I', len(data)))
PY
fi

status=0
for target in fuzz_container fuzz_binary fuzz_xml; do
    exe=$build/fuzz/$target
    if [ ! -x "$exe" ]; then
        echo "run-fuzzers: $exe is missing (build the fuzz targets first)" >&2
        exit 2
    fi
    echo "== $target: ${seconds}s"
    mkdir -p "$work/corpus-$target"
    if ! "$exe" "$work/corpus-$target" "$work/$target" \
        -max_total_time="$seconds" -seed="${LYSSOR_FUZZ_SEED:-1}" -rss_limit_mb=2048 -timeout=20 -max_len=131072 \
        -artifact_prefix="$artifacts/$target-" -print_final_stats=1 >"$work/$target.log" 2>&1; then
        echo "run-fuzzers: $target failed; reproducer under $artifacts" >&2
        tail -n 60 "$work/$target.log" >&2
        status=1
    else
        grep -E "^stat::number_of_executed_units|^Done" "$work/$target.log" || true
    fi
done
exit $status
