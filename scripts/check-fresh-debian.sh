#!/usr/bin/env bash
# Runs the README's two commands (install, then every test) on a minimal
# Debian 12 made from nothing, as a new user would: a debootstrap "minbase"
# root with ca-certificates and git, this machine's apt sources and extra CA
# certificates, and a clone of the committed tree (uncommitted changes are not
# in it). The commands run as root in a chroot; it prints how long each took
# and stops at the first failure. Needs root; takes long, so it is run by hand.
#
#   scripts/check-fresh-debian.sh [ROOT_DIR]    (default /var/tmp/korvalin-fresh-debian)
#
# ROOT_DIR must be new, empty, or a root this script made before (it leaves a
# marker file in it), which is emptied first; any other folder is refused and
# left as it is. The root's mounts live in a mount namespace of the script's
# own, so they never reach the caller's mounts and go when the script ends.
# KORVALIN_JOBS and proxy settings are passed on; KORVALIN_DEBIAN_MIRROR
# overrides the mirror taken from the apt sources.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="$(realpath -m "${1:-/var/tmp/korvalin-fresh-debian}")"
marker="$root/.korvalin-fresh-debian-root"
suite=bookworm
checkout=/root/korvalin

if [[ $(id -u) -ne 0 ]]; then
    echo "$0: debootstrap and chroot need root" >&2
    exit 1
fi

refuse() { echo "$0: $root: $*; nothing deleted" >&2; exit 1; }

case "$root" in
    / | /var | /var/tmp | /tmp | "$HOME" | "$repo") refuse "will not use this folder" ;;
esac
if [[ -e $root || -L $root ]]; then
    [[ -d $root ]] || refuse "not a folder"
    if [[ ! -f $marker && -n $(ls -A "$root") ]]; then
        refuse "not empty, and not made by this script (no $(basename "$marker") in it); give a new or empty folder"
    fi
fi

# Everything mounted below the root, deepest first.
mounts_below() { findmnt -rn -o TARGET | awk -v r="$root/" 'index($0 "/", r) == 1' | sort -r; }

if [[ -n $(mounts_below) ]]; then
    refuse "something is mounted below it (left by an interrupted run?); unmount it first"
fi

# From here on the script runs in a mount namespace of its own whose mounts are
# all private: mounting into the root (a bind of /dev, a tmpfs on its /dev/shm)
# cannot propagate to the caller's /dev, as it would where the caller's mounts
# are shared (systemd makes them so). The namespace and its mounts go with the script.
caller_namespace="$(readlink /proc/self/ns/mnt)"
if [[ ${KORVALIN_FRESH_DEBIAN_CALLER_NAMESPACE:-} == "" || ${KORVALIN_FRESH_DEBIAN_CALLER_NAMESPACE} == "$caller_namespace" ]]; then
    KORVALIN_FRESH_DEBIAN_CALLER_NAMESPACE="$caller_namespace" \
        exec unshare --mount --propagation private -- bash "${BASH_SOURCE[0]}" "$@"
fi

say() { printf '== %s\n' "$*"; }

unmount_all() {
    local target
    for target in $(mounts_below); do
        umount "$target" 2>/dev/null || umount -l "$target"
    done
}
trap unmount_all EXIT

# The mirror this machine installs Debian from: the first "deb" URI that is
# not the security archive, from one-line or deb822 sources.
host_mirror() {
    local files=()
    [[ -f /etc/apt/sources.list ]] && files+=(/etc/apt/sources.list)
    files+=(/etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    local file
    for file in "${files[@]}"; do
        [[ -f $file ]] || continue
        if [[ $file == *.sources ]]; then
            awk '/^Types:/ { deb = / deb( |$)/ } deb && /^URIs:/ { for (i = 2; i <= NF; i++) print $i }' "$file"
        else
            awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' "$file"
        fi
    done | grep -v -- '-security' | grep -m 1 '/debian/\?$'
}

# The Debian root ------------------------------------------------------------
if ! command -v debootstrap > /dev/null 2>&1; then
    say "Installing debootstrap"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap > /dev/null
fi

mirror="${KORVALIN_DEBIAN_MIRROR:-$(host_mirror || true)}"
mirror="${mirror:-http://deb.debian.org/debian}"

# Only a root this script made is emptied; the marker goes in first, so a run
# stopped half-way leaves a root the next run may empty again.
if [[ -f $marker ]]; then
    find "$root" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
fi
mkdir -p "$root"
echo "A Debian root made by Korvalin's scripts/check-fresh-debian.sh, which empties it on its next run." > "$marker"
log="$root/.korvalin-debootstrap.log"

say "debootstrap --variant=minbase $suite from $mirror into $root"
start=$SECONDS
debootstrap --variant=minbase --include=ca-certificates,git "$suite" "$root" "$mirror" \
    > "$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
say "debootstrap took $((SECONDS - start)) s"

# This machine's way to the package mirror and the npm registry: apt sources,
# apt settings for reaching them, name resolution and the extra CAs.
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
[[ -f /etc/apt/sources.list ]] && cp /etc/apt/sources.list "$root/etc/apt/"
for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    # Our own scripts' additions (the deb-src entries) are theirs to make.
    [[ -f $file && $(basename "$file") != korvalin-* ]] || continue
    cp "$file" "$root/etc/apt/sources.list.d/"
    # Keyrings a source is signed with that the new root does not have yet.
    for keyring in $(sed -n 's/^Signed-By:[[:space:]]*\(\/[^[:space:]]*\)$/\1/p; s/.*signed-by=\([^] ]*\).*/\1/p' "$file"); do
        [[ -f $keyring && ! -e $root$keyring ]] && install -D -m 644 "$keyring" "$root$keyring"
    done
done
[[ -f /etc/apt/apt.conf ]] && cp /etc/apt/apt.conf "$root/etc/apt/"
for file in /etc/apt/apt.conf.d/*; do
    [[ -f $file ]] && grep -qiE '^[[:space:]]*Acquire' "$file" && cp "$file" "$root/etc/apt/apt.conf.d/"
done
cp -r /etc/apt/auth.conf.d/. "$root/etc/apt/auth.conf.d/" 2>/dev/null || true
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/hosts "$root/etc/hosts"
if [[ -d /usr/local/share/ca-certificates ]]; then
    cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
# No services start inside the root when packages are installed.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# Private to this script's mount namespace (see above); undone on exit all the same.
# The root is a mount of its own, so that / in the chroot is a mount point as on a
# real machine: the tests' mount namespaces need one.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"

in_root() {
    local environment=(HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 TERM="${TERM:-dumb}"
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
    local name
    for name in KORVALIN_JOBS http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY \
                $(compgen -e | grep -i '^npm_config_' || true); do
        [[ -n ${!name:-} ]] && environment+=("$name=${!name}")
    done
    chroot "$root" /usr/bin/env -i "${environment[@]}" /bin/bash -c "$1"
}

in_root "update-ca-certificates > /dev/null"

# The committed tree, as a new user clones it.
say "Cloning $(git -C "$repo" rev-parse --short HEAD) into $checkout"
git clone -q --no-hardlinks "$repo" "$root$checkout"

# The README's opening commands: the lines of its first sh block, without comments.
mapfile -t commands < <(awk '/^```sh$/ { inside = 1; next } inside && /^```/ { exit } inside' "$repo/README.md" \
    | sed 's/[[:space:]]*#.*$//' | sed '/^[[:space:]]*$/d')
if [[ ${#commands[@]} -ne 2 ]]; then
    echo "$0: expected two commands at the top of README.md, found ${#commands[@]}" >&2
    exit 1
fi

durations=()
for command in "${commands[@]}"; do
    say "Running $command"
    start=$SECONDS
    if ! in_root "cd $checkout && $command"; then
        say "FAILED: $command after $((SECONDS - start)) s"
        exit 1
    fi
    durations+=("$command: $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s")
    say "${durations[-1]}"
    if [[ $command == "${commands[0]}" && ! -f $root/root/.vst3/Korvalin.vst3/Contents/x86_64-linux/Korvalin.so ]]; then
        say "FAILED: $command did not install ~/.vst3/Korvalin.vst3"
        exit 1
    fi
done

say "Both commands passed on a fresh Debian 12:"
printf '   %s\n' "${durations[@]}"
