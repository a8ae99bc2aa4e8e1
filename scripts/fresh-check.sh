#!/usr/bin/env bash
# Proves the README's `make test` on a fresh Debian 12 root: builds the root once with mmdebstrap
# (kept in a folder outside the sources and made again when missing; make and sudo are the
# packages added, as the README's commands need them to start). Each run works in a copy of that
# bare root, so every run starts from a machine that has installed nothing yet; it gets a fresh
# clone of this repository's committed state, binds /proc, /dev, /dev/pts and /sys and a new
# tmpfs /tmp, and runs `make test` there in a chroot: as root, or as a normal user made in the
# copy who may use sudo without a password. Prints each run's time and result.
#
#   scripts/fresh-check.sh [RUNS] [PINNED_RUNS]   RUNS runs on all cores (3), then PINNED_RUNS runs
#                                                 pinned to cores 0 and 1 (1)
#   KAMORIN_FRESH_ROOT=DIR   where the root lives (/var/tmp/kamorin-fresh)
#   KAMORIN_FRESH_JOBS=N     build and test jobs of a run on all cores (6); a pinned run uses its 2
#   KAMORIN_FRESH_USER=NAME  runs `make test` as the normal user NAME (with sudo) instead of root
# Runs as root (chroot and mount need it); needs mmdebstrap (apt-get install mmdebstrap).
set -euo pipefail

runs=${1:-3}
pinned_runs=${2:-1}
root=${KAMORIN_FRESH_ROOT:-/var/tmp/kamorin-fresh}
bare=$root
work=$root.run
jobs=${KAMORIN_FRESH_JOBS:-6}
user=${KAMORIN_FRESH_USER:-}
[[ -z "$user" || "$user" =~ ^[a-z][a-z0-9-]*$ ]] || { echo "fresh-check: not a user name: $user" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/.." && pwd)

[[ $(id -u) == 0 ]] || { echo "fresh-check: run as root (chroot and mount need it)" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "fresh-check: apt-get install mmdebstrap first" >&2; exit 1; }

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  mounted=()
}
trap unmount_all EXIT

# The root, as `mmdebstrap bookworm DIR` makes it; the marker says it was finished, and with
# which packages added.
added="make sudo"
if [[ "$(cat "$root/.kamorin-fresh-root" 2>/dev/null)" != "$added" ]]; then
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  echo "fresh-check: making the Debian 12 root in $root"
  started=$SECONDS
  mmdebstrap bookworm "$root" >"$root.log" 2>&1 || { tail -n 20 "$root.log" >&2; exit 1; }
  # The README's commands start with make, which a bare root does not have, and a normal user
  # installs through sudo: they are what it gets.
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    /bin/sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends $added" >>"$root.log" 2>&1 ||
    { tail -n 20 "$root.log" >&2; exit 1; }
  echo "$added" >"$root/.kamorin-fresh-root"
  echo "fresh-check: root made in $((SECONDS - started)) s"
fi

# Removes a run's root, but never while anything is still mounted inside it.
remove_root() {
  local dir=$1
  if grep -q " $dir/" /proc/self/mounts; then
    echo "fresh-check: $dir still has mounts inside; left in place" >&2
    return 1
  fi
  rm -rf "$dir"
}

bind() {  # source target [mount options...]
  local source=$1 target=$2
  shift 2
  mkdir -p "$target"
  mount "$@" "$source" "$target"
  mounted+=("$target")
}

# One run: a copy of the bare root, a fresh clone in its /root/kamorin, `make test` in a chroot.
# Prints a line.
run_once() {
  local label=$1 cpus=$2 run_jobs=$3 log=$4 status started elapsed
  local root=$work
  remove_root "$root" || return 1
  cp -a "$bare" "$root"
  local home=/root
  if [[ -n "$user" ]]; then
    home=/home/$user
    chroot "$root" /usr/sbin/useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
    # As an installed system has it: sudo looks the machine's own name up.
    printf '127.0.1.1\t%s\n' "$(hostname)" >>"$root/etc/hosts"
  fi
  git clone -q --no-hardlinks "$repo" "$root$home/kamorin"
  [[ -z "$user" ]] || chroot "$root" /bin/chown -R "$user:$user" "$home/kamorin"
  bind /proc "$root/proc" --bind
  bind /sys "$root/sys" --bind
  bind /dev "$root/dev" --bind
  bind /dev/pts "$root/dev/pts" --bind
  bind tmpfs "$root/tmp" -t tmpfs
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  started=$SECONDS
  status=0
  local as=() path=/usr/sbin:/usr/bin:/sbin:/bin
  if [[ -n "$user" ]]; then
    as=(--userspec="$(chroot "$root" /usr/bin/id -u "$user"):$(chroot "$root" /usr/bin/id -g "$user")")
    path=/usr/local/bin:/usr/bin:/bin
  fi
  local command=(chroot "${as[@]}" "$root" /usr/bin/env -i HOME="$home" USER="${user:-root}" LOGNAME="${user:-root}"
    PATH="$path" TERM=dumb /bin/sh -c "cd $home/kamorin && make test JOBS=$run_jobs")
  [[ -n "$cpus" ]] && command=(taskset -c "$cpus" "${command[@]}")
  "${command[@]}" >"$log" 2>&1 || status=$?
  elapsed=$((SECONDS - started))
  unmount_all
  remove_root "$root" || true
  local result=PASS
  if ((status != 0)); then result="FAIL (exit $status)"; fi
  printf 'fresh-check: %s: make test JOBS=%s, %d min %02d s: %s (log %s)\n' "$label" "$run_jobs" \
    $((elapsed / 60)) $((elapsed % 60)) "$result" "$log"
  if ((status != 0)); then
    grep -E '\*\*\*Failed|^FAIL|make: \*\*\*|error:' "$log" | sed 's/ \.\.\.*/ /; s/^ */    /' | head -n 20
  fi
  return "$status"
}

echo "fresh-check: $(git -C "$repo" log -1 --format='%h %s' | cut -c1-100)"
echo "fresh-check: make test as ${user:-root}"
failed=0
for ((i = 1; i <= runs; i++)); do
  run_once "run $i of $runs, all cores" "" "$jobs" "$root.run$i.log" || failed=1
done
for ((i = 1; i <= pinned_runs; i++)); do
  run_once "pinned run $i of $pinned_runs, cores 0,1" 0,1 2 "$root.pinned$i.log" || failed=1
done
exit "$failed"
