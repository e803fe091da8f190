#!/usr/bin/env bash
# Installs what is missing, builds mivo (and with it the framework package
# fw.vix), packages the example app in examples/hello against the framework
# and shows the result: the package's entries, its resource table and its
# compiled manifest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DMIVO_BUILD_TESTS=OFF
mivo=$build/tools/mivo/mivo
fw=$build/tools/mivo/fw.vix
app=$root/examples/hello
out=$root/out
mkdir -p "$out"

"$mivo" version
"$mivo" package -f -M "$app/QuorvexManifest.xml" -S "$app/res" -A "$app/assets" \
    -I "$fw" -F "$out/hello.vix"
"$mivo" list -v "$out/hello.vix"
"$mivo" dump resources "$out/hello.vix"
"$mivo" dump xmltree "$out/hello.vix" QuorvexManifest.xml
