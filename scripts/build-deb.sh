#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the sources in OUT/src (dpkg-buildpackage puts
# its results in the folder above the sources, so they land in OUT), then runs lintian on it.
#   build-deb.sh OUT [JOBS]
set -euo pipefail

out=${1:?usage: build-deb.sh OUT [JOBS]}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)

# The sources as they stand in the working tree, without build folders or a player's files.
rm -rf "$out/src"
mkdir -p "$out/src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [[ -e "$file" ]] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -) | tar -xf - -C "$out/src"
else
    tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$out/src"
fi

rm -f "$out"/kamorin_"$version"_* "$out"/kamorin-dbgsym_"$version"_*
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$jobs${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" \
    dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "build-deb: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
}

deb="$out/kamorin_${version}_${arch}.deb"
[[ -f "$deb" ]] || { echo "build-deb: no $deb was made" >&2; exit 1; }
echo "lintian:"
# lintian exits non-zero when it finds errors; warnings are only shown.
lintian_status=0
lintian --display-info "$out/kamorin_${version}_${arch}.changes" >"$out/lintian.txt" 2>&1 ||
    lintian_status=$?
sed 's/^/  /' "$out/lintian.txt"
echo "Made $deb ($(stat -c %s "$deb") bytes; installed size $(dpkg-deb -f "$deb" Installed-Size) KiB)"
exit "$lintian_status"
