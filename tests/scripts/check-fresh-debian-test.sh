#!/usr/bin/env bash
# Tests scripts/check-fresh-debian.sh without debootstrap: what it will empty,
# and whether the mounts it makes for its root reach the caller's own.
#
# debootstrap and chroot are stand-ins on PATH: the first makes the folders a
# Debian root has, the second records the mount tables while the root's mounts
# are up and then stops the script. Everything runs in a mount namespace of
# this test's own whose mounts are made shared, as systemd makes them on a
# desktop, so that a mount that would propagate to the caller does so here,
# and never to the machine's real mounts.
#
#   check-fresh-debian-test.sh    (root; exits 77, "skipped", without mount rights)
set -euo pipefail

script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-fresh-debian.sh"

if [[ $(id -u) -ne 0 ]]; then
    echo "needs root (mounts, as the script itself does): skipped"
    exit 77
fi
if [[ -z ${KORVALIN_FRESH_TEST_NAMESPACE:-} ]]; then
    if ! unshare --mount --propagation private true 2> /dev/null; then
        echo "no mount namespaces here: skipped"
        exit 77
    fi
    KORVALIN_FRESH_TEST_NAMESPACE=1 exec unshare --mount --propagation private -- bash "${BASH_SOURCE[0]}"
fi
mount --make-rshared /

work="$(mktemp -d "${TMPDIR:-/tmp}/korvalin-fresh-test.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT
mkdir -p "$work/bin"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat > "$work/bin/debootstrap" << 'EOF'
#!/usr/bin/env bash
# Stand-in: the folders of a Debian root that the script writes into.
root="${@: -2:1}"
echo "$root" >> "$KORVALIN_FRESH_TEST_TRACE/debootstrap-calls"
mkdir -p "$root"/{proc,sys,dev,root,usr/sbin,usr/local/share/ca-certificates} \
         "$root"/etc/apt/{sources.list.d,apt.conf.d,auth.conf.d}
EOF

cat > "$work/bin/chroot" << 'EOF'
#!/usr/bin/env bash
# Stand-in: the mount tables as the caller and the script see them while the
# root's mounts are up; then the script is stopped.
# The caller's table as the caller sees it (read from its mountinfo, which gives
# paths from the caller's root, also where the test itself runs in a chroot).
findmnt -rn -o ID,TARGET,FSTYPE,SOURCE -F "/proc/$KORVALIN_FRESH_TEST_CALLER_PID/mountinfo" \
    > "$KORVALIN_FRESH_TEST_TRACE/caller-during"
findmnt -rn -o TARGET > "$KORVALIN_FRESH_TEST_TRACE/script-during"
exit 1
EOF
chmod +x "$work/bin/debootstrap" "$work/bin/chroot"

# Runs the script on a root folder with the stand-ins; its output goes to $trace/output.
run_script()
{
    local root="$1"
    trace="$work/trace.$RANDOM"
    mkdir -p "$trace"
    PATH="$work/bin:$PATH" KORVALIN_FRESH_TEST_TRACE="$trace" \
        KORVALIN_FRESH_TEST_CALLER_PID=$$ KORVALIN_DEBIAN_MIRROR=http://127.0.0.1:9/debian \
        bash "$script" "$root" > "$trace/output" 2>&1
}

# 1. A folder the script did not make, with something in it, is refused and left as it is.
refusals=("$work/users-folder" "$work/a-file")
mkdir -p "$work/users-folder/sub"
echo "keep me" > "$work/users-folder/notes.txt"
echo "keep me" > "$work/users-folder/sub/more.txt"
echo "keep me" > "$work/a-file"
for target in "${refusals[@]}"; do
    if run_script "$target"; then
        fail "$target: the script went on"
    fi
    [[ -e $trace/debootstrap-calls ]] && fail "$target: debootstrap ran"
    grep -q "nothing deleted" "$trace/output" || fail "$target: no reason given: $(cat "$trace/output")"
done
[[ $(cat "$work/users-folder/notes.txt" 2> /dev/null) == "keep me" ]] || fail "a file in the user's folder is gone"
[[ $(cat "$work/users-folder/sub/more.txt" 2> /dev/null) == "keep me" ]] || fail "a file below the user's folder is gone"
[[ $(cat "$work/a-file" 2> /dev/null) == "keep me" ]] || fail "a plain file given as the root is gone"

# 2. An empty folder is taken; while the root's mounts are up the caller's own
#    mounts stay as they were, and once the script ends nothing is left mounted.
root="$work/fresh-root"
mkdir "$root"
mount_table() { findmnt -rn -o ID,TARGET,FSTYPE,SOURCE -F /proc/$$/mountinfo; }
before="$(mount_table)"
run_script "$root" || true
[[ -s $trace/debootstrap-calls ]] || fail "an empty folder was refused: $(cat "$trace/output")"
if [[ -f $trace/script-during ]]; then
    for mounted in proc sys dev dev/pts dev/shm; do
        grep -qx "$root/$mounted" "$trace/script-during" || fail "the script did not mount $root/$mounted"
    done
    outside_root() { awk -v r="$root/" 'index($2 "/", r) != 1'; }
    if [[ $(outside_root < "$trace/caller-during") != "$(outside_root <<< "$before")" ]]; then
        fail "the caller's mounts changed while the script ran:"
        diff <(outside_root <<< "$before") <(outside_root < "$trace/caller-during") || true
    fi
else
    fail "the script never reached its chroot: $(cat "$trace/output")"
fi
[[ $(mount_table) == "$before" ]] || fail "mounts are left after the script ended"

# 3. A root the script made is its own to empty on the next run.
echo "left by the last run" > "$root/leftover"
run_script "$root" || true
[[ -s $trace/debootstrap-calls ]] || fail "the script refused a root it made itself: $(cat "$trace/output")"
[[ -e $root/leftover ]] && fail "the script did not empty a root it made itself"

if [[ $failures -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "check-fresh-debian.sh: refuses folders it did not make; its mounts stay its own"
