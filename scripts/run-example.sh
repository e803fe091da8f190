#!/usr/bin/env bash
# Installs what is missing, builds mivo and runs it on the example app in
# examples/hello. The package command is still to come; meanwhile this packs
# the example's files into an archive with the archive commands and lists it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DMIVO_BUILD_TESTS=OFF
mivo=$build/tools/mivo/mivo
out=$root/out
mkdir -p "$out"
rm -f "$out/hello.zip"

"$mivo" version
(cd "$root/examples/hello" && "$mivo" add "$out/hello.zip" \
    QuorvexManifest.xml res/values/strings.xml res/values-fr/strings.xml \
    res/layout/main.xml assets/readme.txt)
"$mivo" list -v "$out/hello.zip"
