#!/usr/bin/env bash
# Compares mivo's PNG crunching with optipng at -o1 and -o2 on real images:
#   - a few hundred icons of a Debian icon theme (adwaita-icon-theme);
#   - the PNGs of a generated medium app (genapp.py medium), nine-patches
#     included (mivo strips their frame and adds its chunks; optipng keeps
#     the frame).
# Everything runs single-threaded: `mivo crunch` over the set's tree, one
# optipng process over the same files (with -strip all, as mivo keeps no
# ancillary chunks). Prints output bytes as a share of input bytes and the
# best wall time of several runs.
#
# optipng keeps a file as it was when its own encoding is not smaller;
# "optipng -o1 -force" always writes its encoding, as mivo always does (it
# must: colour type, bit depth and nine-patch chunks are decided for it).
#
# Usage: png_bench.sh [path/to/mivo] [runs] [icons]
#   GENAPP  path of genapp.py (default: bench/genapp.py of the benchmark kit
#           in the folder "shared" beside the checkout; the app set is left
#           out when it is missing)
# Needs: python3, optipng, adwaita-icon-theme (installed when missing, as root).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
mivo="${1:-$here/../../../build/tools/mivo/mivo}"
runs="${2:-3}"
icons="${3:-300}"
genapp="${GENAPP:-$here/../../../../shared/bench/genapp.py}"
mivo="$(cd "$(dirname "$mivo")" && pwd)/$(basename "$mivo")"
[[ -x "$mivo" ]] || { echo "png_bench: no mivo binary at $mivo" >&2; exit 1; }

missing=()
command -v optipng >/dev/null || missing+=(optipng)
[[ -d /usr/share/icons/Adwaita ]] || missing+=(adwaita-icon-theme)
if ((${#missing[@]})); then
  echo "png_bench: installing ${missing[*]}" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/png_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

exec python3 - "$mivo" "$runs" "$icons" "$genapp" "$work" <<'PY'
import os, shutil, subprocess, sys, time

mivo, runs, icons, genapp, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]

def pngs(root):
    found = []
    for d, _, names in os.walk(root):
        found += [os.path.join(d, n) for n in names if n.endswith(".png")]
    return sorted(found)

def copy_set(name, files, base):
    """Copies files under work/name/src keeping their paths below base."""
    src = os.path.join(work, name, "src")
    for f in files:
        dst = os.path.join(src, os.path.relpath(f, base))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(f, dst)
    return src

sets = []
theme = "/usr/share/icons/Adwaita"
every = pngs(theme)
step = max(1, len(every) // icons)
sets.append(("icons", copy_set("icons", every[::step][:icons], theme)))
if os.path.exists(genapp):
    app = os.path.join(work, "app")
    subprocess.run([sys.executable, genapp, "medium", app], check=True, stdout=subprocess.DEVNULL)
    sets.append(("app", copy_set("app", pngs(os.path.join(app, "res")), os.path.join(app, "res"))))

def best_time(run):
    """Runs `run` `runs` times; the shortest wall time."""
    best = None
    for _ in range(runs):
        t0 = time.perf_counter()
        run()
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    return best

def quiet(argv):
    subprocess.run(argv, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def size_of(files):
    return sum(os.path.getsize(f) for f in files)

print("%-6s %5s %10s  %-17s %10s %7s %8s" % ("set", "files", "in bytes", "tool", "out bytes", "share", "time s"))
for name, src in sets:
    files = pngs(src)
    in_bytes = size_of(files)
    rows = []

    out = os.path.join(work, name, "mivo")
    def run_mivo():
        shutil.rmtree(out, ignore_errors=True)
        quiet([mivo, "c", "-S", src, "-C", out])
    t = best_time(run_mivo)
    rows.append(("mivo", pngs(out), t))

    # optipng writes flat into -dir: every file gets a unique name.
    flat = os.path.join(work, name, "flat")
    os.makedirs(flat)
    for i, f in enumerate(files):
        shutil.copyfile(f, os.path.join(flat, "%05d.png" % i))
    flat_files = pngs(flat)
    for options in (["-o1"], ["-o1", "-force"], ["-o2"]):
        dst = os.path.join(work, name, "optipng" + "".join(options))
        def run_optipng():
            shutil.rmtree(dst, ignore_errors=True)
            os.makedirs(dst)
            quiet(["optipng"] + options + ["-strip", "all", "-quiet", "-dir", dst] + flat_files)
        t = best_time(run_optipng)
        rows.append(("optipng " + " ".join(options), pngs(dst), t))

    for tool, written, t in rows:
        out_bytes = size_of(written)
        note = "" if len(written) == len(files) else "  (%d files not written)" % (len(files) - len(written))
        print("%-6s %5d %10d  %-17s %10d %6.1f%% %8.2f%s" %
              (name, len(files), in_bytes, tool, out_bytes, 100.0 * out_bytes / in_bytes, t, note))
PY
