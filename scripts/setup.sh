#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, builds, then starts the program ("run") or
# runs the whole test suite ("test"). Works as root or as a user with sudo.
set -euo pipefail
mode="${1:-run}"
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core qt6-l10n-tools fonts-liberation
          dpkg-dev libxlsxwriter-dev libminizip-dev)
if [ "$mode" = test ]; then
  # clang fuzzes the file readers; pdftotext lets the report tests measure where the text stands in a PDF.
  packages+=(clang libclang-rt-14-dev poppler-utils)
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc)"
# In CI a compiler warning fails the build.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYSSOR_WERROR="$werror"
cmake --build build -j"$jobs"

case "$mode" in
  run)
    exec ./build/src/app/lyssor
    ;;
  test)
    # The suite first, so that a fuzz finding never hides its results; both results are printed
    # and either one failing fails the run.
    tests=0
    ctest --test-dir build --output-on-failure -j"$jobs" || tests=$?
    # The file readers face hostile input: fuzz each one for a bounded time with clang's libFuzzer.
    fuzz=skipped
    if [ -f fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null; then
      fuzz=0
      { cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
          -DLYSSOR_FUZZ=ON -DLYSSOR_TESTS=OFF -DLYSSOR_BENCH=OFF &&
        cmake --build build-fuzz -j"$jobs" --target lyssor_fuzzers &&
        ./scripts/run-fuzzers.sh build-fuzz "${LYSSOR_FUZZ_SECONDS:-20}"; } || fuzz=$?
    fi
    echo "== tests: $([ "$tests" -eq 0 ] && echo passed || echo "FAILED (status $tests)")"
    case "$fuzz" in
      skipped) echo "== fuzzing: not run (clang++ missing)" ;;
      0) echo "== fuzzing: no findings" ;;
      *) echo "== fuzzing: FAILED (status $fuzz; reproducers under build-fuzz/fuzz-artifacts)" ;;
    esac
    [ "$tests" -eq 0 ] && { [ "$fuzz" = skipped ] || [ "$fuzz" -eq 0 ]; }
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
