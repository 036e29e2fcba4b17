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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

case "$mode" in
  run)
    exec ./build/src/app/lyssor
    ;;
  test)
    # The file readers face hostile input: fuzz each one for a bounded time with clang's libFuzzer.
    if [ -f fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null; then
      cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DLYSSOR_FUZZ=ON -DLYSSOR_TESTS=OFF -DLYSSOR_BENCH=OFF
      cmake --build build-fuzz -j"$jobs" --target lyssor_fuzzers
      ./scripts/run-fuzzers.sh build-fuzz "${LYSSOR_FUZZ_SECONDS:-20}"
    fi
    ctest --test-dir build --output-on-failure -j"$jobs"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
