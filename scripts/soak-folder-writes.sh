#!/bin/bash
# Kills save-work and make-media at random moments over an older offer and checks what is left:
# every folder must hold exactly the old or exactly the new offer, or be refused by the reload
# (open-work) with a message. A folder that loads and is neither is a mix accepted: a failure.
#
#   scripts/soak-folder-writes.sh TOOL WORKDIR [TRIALS] [LINES] [save-work|make-media|both]
#
# Half of the trials keep a file of the user in each target, so that both ways of putting a
# folder in place (whole-folder swap, file by file under a marker) are tried.
set -u

tool=$(realpath "$1")
work=$(realpath -m "$2")
trials=${3:-200}
lines=${4:-5000}
which=${5:-both}

mkdir -p "$work"
cd "$work" || exit 2

# The files of a folder with their checksums, our manifest and the user's file left out.
fingerprint() {
    (cd "$1" 2>/dev/null && find . -mindepth 1 -maxdepth 1 ! -name lyssor-manifest.json ! -name notes.txt ! -name '.lyssor-stage-*' \
        -printf '%f %y\n' | sort | while read -r name kind; do
            if [ "$kind" = f ]; then echo "$name $(sha256sum < "$name" | cut -c1-64)"; else echo "$name $kind"; fi
        done)
}

# Offers: two saved demo offers that differ in participant and every price.
if [ ! -d old-src ] || [ ! -d new-src ]; then
    "$tool" make-demo-tender "$work/old-src" --lines "$lines" --composite --priced 10 || exit 2
    "$tool" make-demo-tender "$work/new-src" --lines "$lines" --composite --priced 20 || exit 2
fi

# Reference results of an uninterrupted run, for the old and the new offer.
rm -rf ref && mkdir -p ref
for v in old new; do
    "$tool" save-work "$work/$v-src" "$work/ref/$v-work" 2>/dev/null || exit 2
    "$tool" make-media "$work/$v-src" --economic "$work/ref/$v-eco" --technical "$work/ref/$v-tech" \
        --saves "$work/ref/$v-saves" >/dev/null 2>&1 || exit 2
done
# The same offer saved twice gives the same files, so equal fingerprints mean the same offer.
"$tool" save-work "$work/new-src" "$work/ref/new-work-again" 2>/dev/null
[ "$(fingerprint ref/new-work)" = "$(fingerprint ref/new-work-again)" ] || { echo "saves are not repeatable"; exit 2; }

# Seconds (as a decimal) an uninterrupted run takes.
duration() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# Classifies one folder after a trial: old, new, refused or MIXED.
classify() {
    local folder=$1 old=$2 new=$3 fp
    fp=$(fingerprint "$folder")
    if [ "$fp" = "$(fingerprint "$old")" ]; then echo old; return; fi
    if [ "$fp" = "$(fingerprint "$new")" ]; then echo new; return; fi
    if "$tool" open-work "$folder" >/dev/null 2>"$work/last-refusal.txt"; then echo MIXED; else echo refused; fi
}

declare -A count
failures=0
run_trials() {
    local kind=$1 full i delay pid
    if [ "$kind" = save-work ]; then
        rm -rf t && cp -a ref/old-work t
        full=$(duration "$tool" save-work "$work/new-src" "$work/t")
    else
        rm -rf m && mkdir m && cp -a ref/old-eco m/eco && cp -a ref/old-tech m/tech && cp -a ref/old-saves m/saves
        full=$(duration "$tool" make-media "$work/new-src" --economic "$work/m/eco" --technical "$work/m/tech" \
            --saves "$work/m/saves" --replace)
    fi
    echo "$kind: an uninterrupted run takes ${full}s"
    for ((i = 1; i <= trials; i++)); do
        delay=$(awk -v f="$full" -v r="$RANDOM" 'BEGIN { printf "%.3f", f * r / 32767 }')
        if [ "$kind" = save-work ]; then
            rm -rf t .t.lyssor-* && cp -a ref/old-work t
            ((i % 2)) && echo "the user's" > t/notes.txt
            "$tool" save-work "$work/new-src" "$work/t" >/dev/null 2>&1 &
        else
            rm -rf m && mkdir m && cp -a ref/old-eco m/eco && cp -a ref/old-tech m/tech && cp -a ref/old-saves m/saves
            ((i % 2)) && for f in eco tech saves/Oikonomiki saves/Texniki; do echo "the user's" > "m/$f/notes.txt"; done
            "$tool" make-media "$work/new-src" --economic "$work/m/eco" --technical "$work/m/tech" \
                --saves "$work/m/saves" --replace >/dev/null 2>&1 &
        fi
        pid=$!
        sleep "$delay"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        local results=()
        if [ "$kind" = save-work ]; then
            results+=("work:$(classify t ref/old-work ref/new-work)")
        else
            results+=("eco:$(classify m/eco ref/old-eco ref/new-eco)")
            results+=("tech:$(classify m/tech ref/old-tech ref/new-tech)")
            results+=("archive-eco:$(classify m/saves/Oikonomiki ref/old-saves/Oikonomiki ref/new-saves/Oikonomiki)")
            results+=("archive-tech:$(classify m/saves/Texniki ref/old-saves/Texniki ref/new-saves/Texniki)")
        fi
        local r versions=""
        for r in "${results[@]}"; do
            count["$kind ${r}"]=$((${count["$kind ${r}"]:-0} + 1))
            [[ $r == *MIXED ]] && { failures=$((failures + 1)); echo "trial $i: $r after ${delay}s"; }
            [[ $r == *:old ]] && versions+=o
            [[ $r == *:new ]] && versions+=n
        done
        if [ "$kind" = make-media ] && [[ $versions == *o* ]] && [[ $versions == *n* ]]; then
            count["$kind set of folders from both offers"]=$((${count["$kind set of folders from both offers"]:-0} + 1))
        fi
        [ -f t/notes.txt ] || [ "$kind" != save-work ] || ((i % 2 == 0)) || { echo "trial $i: the user's file is gone"; failures=$((failures + 1)); }
        echo "trial $i after ${delay}s: ${results[*]}"
    done
}

[ "$which" = make-media ] || run_trials save-work
[ "$which" = save-work ] || run_trials make-media

for k in "${!count[@]}"; do echo "$k: ${count[$k]}"; done | sort
echo "mixes accepted or files of the user lost: $failures"
[ "$failures" -eq 0 ]
