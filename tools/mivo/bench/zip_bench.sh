#!/usr/bin/env bash
# Times mivo's archive commands against Debian's zip tools on one machine:
#   - `mivo list -v` against `zipinfo` on a 20,000-entry archive;
#   - `mivo add` of 1,000 files against `zip -9` adding the same files to a
#     copy of that archive;
#   - `mivo remove` of 1,000 entries spread over that archive against
#     `zip -d` removing the same entries from a copy.
# Prints the best of several runs, the time ratio (mivo / peer) and each
# side's peak resident memory.
#
# Usage: zip_bench.sh [path/to/mivo] [runs]
# Needs: python3, zip, unzip (zipinfo).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
mivo="${1:-$here/../../../build/tools/mivo/mivo}"
runs="${2:-5}"
mivo="$(cd "$(dirname "$mivo")" && pwd)/$(basename "$mivo")"
for tool in python3 zip zipinfo; do
  command -v "$tool" >/dev/null || { echo "zip_bench: $tool is missing" >&2; exit 1; }
done
[[ -x "$mivo" ]] || { echo "zip_bench: no mivo binary at $mivo" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/zip_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

exec python3 - "$mivo" "$runs" "$work" <<'PY'
import os, random, shutil, subprocess, sys, time, zipfile

mivo, runs, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
os.chdir(work)
rng = random.Random(20000)
words = [b"alpha", b"beta", b"gamma", b"delta", b"layout", b"drawable", b"string", b"value"]

def content(n):
    return b" ".join(rng.choice(words) for _ in range(n)) + b"\n"

# The 20,000-entry archive: a mix of deflated and stored entries of a few
# hundred bytes to a few KiB, in nested directories like a package's.
with zipfile.ZipFile("big.zip", "w") as z:
    for i in range(20000):
        name = "res/dir%03d/entry%05d.%s" % (i % 200, i, "png" if i % 4 == 0 else "xml")
        method = zipfile.ZIP_STORED if i % 4 == 0 else zipfile.ZIP_DEFLATED
        z.writestr(name, content(50 + i % 500), compress_type=method)

# The 1,000 files to add.
os.makedirs("add/in", exist_ok=True)
files = []
for i in range(1000):
    path = "add/in/file%04d.txt" % i
    with open(path, "wb") as f:
        f.write(content(100 + i % 900))
    files.append(path)

# Peak memory comes from GNU time, which forks the measured command from its
# own small process (a child forked from this Python process would count
# Python's pages too). Without it, memory is reported as 0.
gnu_time = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None

def run(argv):
    """Runs argv once; returns (seconds, peak RSS in KiB)."""
    measured = argv
    if gnu_time:
        measured = [gnu_time, "-f", "%M", "-o", os.path.join(work, "rss")] + argv
    start = time.perf_counter()
    proc = subprocess.run(measured, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("zip_bench: %s failed: %s" % (argv[0], proc.stderr.decode()))
    rss = 0
    if gnu_time:
        with open(os.path.join(work, "rss")) as f:
            rss = int(f.read().split()[-1])
    return elapsed, rss

def best(make_argv, prepare=None):
    times, peak = [], 0
    for _ in range(runs):
        if prepare:
            prepare()
        t, rss = run(make_argv())
        times.append(t)
        peak = max(peak, rss)
    return min(times), peak

results = []
results.append(("list: mivo list -v vs zipinfo",
                best(lambda: [mivo, "list", "-v", "big.zip"]),
                best(lambda: ["zipinfo", "big.zip"])))
os.chdir("add")
rel = [os.path.relpath(f, "add") for f in files]
restore = lambda: shutil.copyfile("../big.zip", "copy.zip")
results.append(("add 1,000 files: mivo add vs zip -9",
                best(lambda: [mivo, "add", "copy.zip"] + rel, restore),
                best(lambda: ["zip", "-q", "-9", "copy.zip"] + rel, restore)))

removed = ["res/dir%03d/entry%05d.%s" % (i % 200, i, "png" if i % 4 == 0 else "xml")
           for i in range(0, 20000, 20)]
results.append(("remove 1,000 entries: mivo remove vs zip -d",
                best(lambda: [mivo, "remove", "copy.zip"] + removed, restore),
                best(lambda: ["zip", "-q", "-d", "copy.zip"] + removed, restore)))
shutil.copyfile("../big.zip", "copy.zip")
run([mivo, "remove", "copy.zip"] + removed)
check = subprocess.run(["unzip", "-tqq", "copy.zip"], capture_output=True, text=True)
if check.returncode != 0:
    sys.exit("zip_bench: archive written by mivo remove failed unzip -t: " + check.stdout + check.stderr)

# The archive mivo wrote must still be sound.
shutil.copyfile("../big.zip", "copy.zip")
run([mivo, "add", "copy.zip"] + rel)
check = subprocess.run(["unzip", "-tqq", "copy.zip"], capture_output=True, text=True)
if check.returncode != 0:
    sys.exit("zip_bench: archive written by mivo failed unzip -t: " + check.stdout + check.stderr)

print("best of %d runs; archive of 20,000 entries (%d bytes)" % (runs, os.path.getsize("../big.zip")))
for title, (mt, mm), (pt, pm) in results:
    print("%s\n  mivo %.3f s, %d KiB peak | peer %.3f s, %d KiB peak | time ratio %.2f" %
          (title, mt, mm, pt, pm, mt / pt))
PY
