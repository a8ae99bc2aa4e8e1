#!/usr/bin/env bash
# The cost of a photo import, for ordinary and hostile pictures: peak resident memory, CPU time
# and wall time of `kamorin-pack puzzle PICTURE FOLDER` from /usr/bin/time -v, with its answer.
# The pictures are made once by make_bench_pictures into PICTURES (default /tmp/kamorin-bench-pictures).
#   bench/import.sh [BUILD [PICTURES [PACKER...]]]
# BUILD is the build folder (default build); each PACKER (default BUILD/kamorin-pack) is measured
# in turn on each picture, so two packers (say, before and after a change) are compared side by side.
set -u
cd "$(dirname "$0")/.." || exit 2
build=${1:-build}
pictures=${2:-/tmp/kamorin-bench-pictures}
shift $(($# > 2 ? 2 : $#))
packers=("$@")
((${#packers[@]} > 0)) || packers=("$build/kamorin-pack")
[[ -x $build/make_bench_pictures ]] || { echo "import.sh: build $build with -DKAMORIN_BENCH=ON first" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "import.sh: needs /usr/bin/time (package time)" >&2; exit 2; }
"$build/make_bench_pictures" "$pictures" >/dev/null || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-24s %-28s %10s %8s %8s  %s\n' picture packer "peak MiB" "CPU s" "wall s" answer
for picture in photo-26mp.jpg photo-48mp.jpg photo-108mp.jpg large-8448x10560.png large-8448x10560.jpg \
    large-8448x10560.bmp scans-50001.jpg junk-2g.bin; do
    for packer in "${packers[@]}"; do
        rm -rf "$work/folder"
        /usr/bin/time -v -o "$work/time" "$packer" puzzle "$pictures/$picture" "$work/folder" >"$work/out" 2>"$work/err"
        status=$?
        peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$work/time")
        cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f", u + s}' "$work/time")
        wall=$(awk '/Elapsed \(wall clock\)/ {n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; printf "%.2f", s}' "$work/time")
        answer=$( (cat "$work/out" "$work/err") | tail -n 1 | cut -c1-110)
        printf '%-24s %-28s %10s %8s %8s  %s (exit %d)\n' "$picture" "$(basename "$(dirname "$packer")")/$(basename "$packer")" \
            "$peak" "$cpu" "$wall" "$answer" "$status"
    done
done
