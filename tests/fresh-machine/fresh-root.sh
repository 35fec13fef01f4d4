#!/usr/bin/env bash
# A newcomer on a fresh Debian 12 machine, in clean Debian roots made with
# debootstrap, with the commit under test cloned into them:
#
#   the main job  an ordinary user with git and no sudo runs ./scripts/run.sh
#                 and gets one line naming the packages, nothing else; with
#                 sudo, run.sh installs, builds, puts the plug-ins in the
#                 user's ~/.vst and ~/.lv2 and renders the demo; the renderer
#                 plays a tone through that copy; build/trellisor-editor-png
#                 draws the editor; lilv (lv2info, installed afterwards) finds
#                 the bundle in ~/.lv2; the README's package commands build
#                 the package; the prefix install that install-user.sh
#                 suggests works.
#   the package   in a second clean root, apt-get installs that package by
#                 its Depends alone, and before anything else is installed
#                 its renderer plays a tone through /usr/lib/vst/Trellisor.so
#                 and its trellisor-editor-png draws the editor; then, with
#                 lilv-utils installed, lv2info finds /usr/lib/lv2/Trellisor.lv2
#                 and lv2apply plays a tone through it.
#
# usage: fresh-root.sh SOURCE WORK VERSION SOUND_CHECK
#   SOURCE       the repository whose HEAD is cloned (uncommitted changes
#                never reach the roots)
#   WORK         a folder of this test's own; emptied first, the roots are
#                removed at the end however the test ends
#   VERSION      the project's version (the package's file name)
#   SOUND_CHECK  the fresh_machine_sound program (SoundCheck.cpp)
#
# Needs root (debootstrap, chroot, mount). Without root it fails and says so,
# unless TRELLISOR_SKIP_REAL_HOSTS=1 skips it on purpose.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 SOURCE WORK VERSION SOUND_CHECK" >&2
  exit 2
fi
source_repo=$1
work=$2
version=$3
sound=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
say() { printf '== [%3ds] %s\n' "$SECONDS" "$*"; }
require_tool() {
  command -v "$1" >/dev/null 2>&1 || fail "missing: $1 (install it with scripts/install-deps.sh --tests)"
}

if [ "$(id -u)" -ne 0 ]; then
  if [ "${TRELLISOR_SKIP_REAL_HOSTS:-}" = 1 ]; then
    echo "SKIP: the clean-root test needs root, skipped on purpose (TRELLISOR_SKIP_REAL_HOSTS=1)"
    exit 0
  fi
  fail "the clean-root test needs root: it makes Debian roots with debootstrap and mounts /proc and /dev" \
       "in them (run the test command as root, or set TRELLISOR_SKIP_REAL_HOSTS=1 to skip it on purpose)"
fi
require_tool debootstrap
require_tool git

mkdir -p "$work"
work=$(cd "$work" && pwd -P)
case "$work" in /|/usr|/home|/root|/tmp|/work) fail "refusing to use $work as the work folder" ;; esac
roots=$work/roots
logs=$work/logs

# Everything started inside a root is ended, everything mounted under the
# roots is unmounted, and only then are the roots removed: rm never crosses
# into another file system, so a mount that could not be undone is left
# standing (and reported) rather than emptied.
remove_roots() {
  [ -d "$roots" ] || return 0
  local pid link
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    case "$link" in "$roots"/*) kill -KILL "${pid#/proc/}" 2>/dev/null || true ;; esac
  done
  local mounts
  mounts=$(awk -v r="$roots/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r)
  local m
  for m in $mounts; do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  if awk -v r="$roots/" 'index($5, r) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "clean-root test: mounts under $roots remain; leaving the roots in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$roots"
}
on_exit() {
  local rc=$?
  trap - EXIT
  remove_roots || rc=1
  exit "$rc"
}
trap on_exit EXIT
# Long steps run as background jobs that the script waits for, so that a
# signal reaches these traps at once rather than when the step has ended.
in_background() {
  "$@" &
  wait $!
}
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A run that was killed outright (a time-out) leaves its roots: remove them.
remove_roots || fail "the roots of an earlier run could not be removed"
rm -rf "$logs"
mkdir -p "$roots" "$logs"

# The clone is read as root, and the repository may be a user's (the test
# command run through sudo): a configuration of the test's own names it safe
# for git, which otherwise refuses a repository another user owns.
source_repo=$(cd "$source_repo" && pwd -P)
export GIT_CONFIG_GLOBAL=$work/gitconfig
printf '[safe]\n\tdirectory = %s\n\tdirectory = %s/.git\n' "$source_repo" "$source_repo" >"$GIT_CONFIG_GLOBAL"
commit=$(git -C "$source_repo" rev-parse HEAD)
if [ -n "$(git -C "$source_repo" status --porcelain --untracked-files=no)" ]; then
  echo "note: $source_repo has uncommitted changes; the roots get commit $commit without them"
fi

# The Debian mirror and suites this machine's apt uses: the one-line
# sources.list form and the deb822 *.sources form, bookworm suites only (a
# third-party repository's key is not in a clean root).
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -e 's/#.*//' "$f" | awk '$1 == "deb" { line = $0; gsub(/\[[^]]*\]/, "", line); split(line, w, /[ \t]+/);
                                  if (w[3] ~ /^bookworm/) print $0 }'
  done
}
apt_sources_deb822() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Suites:[^\n]*bookworm/' "$f"
  done
}
mirror=$( { apt_sources | awk '{ gsub(/\[[^]]*\]/, ""); if ($3 == "bookworm") print $2 }';
            apt_sources_deb822 | awk 'BEGIN { RS = "" } /(^|\n)Suites:[^\n]*bookworm([ \t\n]|$)/ {
              n = split($0, l, "\n"); for (i = 1; i <= n; i++) if (l[i] ~ /^URIs:/) { split(l[i], u, /[ \t]+/); print u[2] } }'
          } | head -n 1)
[ -n "$mirror" ] || fail "no bookworm suite in this machine's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d)"

say "commit $commit; Debian mirror $mirror"
if ! in_background debootstrap --variant=minbase bookworm "$roots/base" "$mirror" >"$logs/debootstrap.log" 2>&1; then
  tail -n 30 "$logs/debootstrap.log" >&2
  fail "debootstrap --variant=minbase bookworm failed (log: $logs/debootstrap.log)"
fi
say "clean Debian 12 root made (debootstrap --variant=minbase)"

# A new root from the base: this machine's apt sources and settings, name
# resolution, /proc, /dev and /dev/pts.
make_root() {
  local r=$roots/$1
  cp -a "$roots/base" "$r"
  : >"$r/etc/apt/sources.list"
  apt_sources >"$r/etc/apt/sources.list.d/machine.list"
  apt_sources_deb822 >"$r/etc/apt/sources.list.d/machine.sources"
  local d
  for d in apt.conf.d preferences.d; do
    if [ -d "/etc/apt/$d" ]; then
      find "/etc/apt/$d" -maxdepth 1 -type f -exec cp -t "$r/etc/apt/$d" {} +
    fi
  done
  [ -f /etc/apt/apt.conf ] && cp /etc/apt/apt.conf "$r/etc/apt/"
  cp -L /etc/resolv.conf "$r/etc/resolv.conf"
  printf '127.0.1.1 %s\n' "$(hostname)" >>"$r/etc/hosts"
  mount -t proc proc "$r/proc"
  mount --bind /dev "$r/dev"
  mount --bind /dev/pts "$r/dev/pts"
}
# as_root ROOT COMMAND...: root inside the root, with a clean environment.
as_root() {
  local r=$roots/$1
  shift
  in_background chroot "$r" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# as_user ROOT USER SCRIPT: an ordinary user's login-like environment, in
# their home folder.
as_user() {
  local r=$roots/$1 user=$2 script=$3
  in_background chroot "$r" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i \
    PATH=/usr/local/bin:/usr/bin:/bin HOME="/home/$user" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
    /bin/bash -c "cd && $script"
}
# apt_install ROOT LOG PACKAGE...
apt_install() {
  local name=$1 log=$2
  shift 2
  if ! { as_root "$name" apt-get update -qq && as_root "$name" apt-get install -y -qq --no-install-recommends "$@"; } \
      >"$logs/$log" 2>&1; then
    tail -n 30 "$logs/$log" >&2
    fail "apt-get install $* failed in the $name root (log: $logs/$log)"
  fi
}
# png_size FILE: "WIDTHxHEIGHT" from the PNG header, or nothing if it is no PNG.
png_size() {
  [ "$(od -An -tx1 -N8 "$1" 2>/dev/null | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print ((($1 * 256 + $2) * 256 + $3) * 256 + $4) }')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print ((($1 * 256 + $2) * 256 + $3) * 256 + $4) }')
  echo "${w}x${h}"
}
# expect_lv2info ROOT USER FOLDER: lv2info, run as USER with lilv's default
# path, finds urn:kestova:trellisor in the bundle FOLDER.
expect_lv2info() {
  local log=$logs/lv2info-$1.log
  as_user "$1" "$2" "lv2info urn:kestova:trellisor" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "lv2info does not find urn:kestova:trellisor in the $1 root"; }
  grep -q "^[[:space:]]*Bundle:[[:space:]]*file://$3/\$" "$log" ||
    { cat "$log" >&2; fail "lv2info finds the plug-in elsewhere than $3"; }
  # The editor: the bundle names its module, and the module is there.
  local ui
  ui=$(sed -n 's|^[[:space:]]*Binary:[[:space:]]*file://\(.*/trellisor_ui\.so\)$|\1|p' "$log")
  [ "$ui" = "$3/trellisor_ui.so" ] || { cat "$log" >&2; fail "lv2info names no editor module in $3"; }
  [ -f "$roots/$1$ui" ] || fail "the editor module $ui that the bundle names is missing in the $1 root"
}
expect_editor_png() {
  local size
  size=$(png_size "$1")
  [ "$size" = 203x250 ] || fail "$2 did not draw the 203x250 editor into $1 (got '${size:-no PNG}')"
}

# ---------------------------------------------------------------- main job
make_root main
home=$roots/main/home/newcomer
apt_install main apt-git.log git
as_root main useradd --create-home --shell /bin/bash newcomer
git clone --quiet --no-hardlinks "$source_repo" "$home/trellisor"
git -C "$home/trellisor" -c advice.detachedHead=false checkout --quiet --detach "$commit"
as_root main chown -R newcomer:newcomer /home/newcomer
say "user 'newcomer' with git and a clone of $commit in ~/trellisor"

# Without sudo: one line naming the packages, a failure, nothing built.
rc=0
as_user main newcomer "cd trellisor && ./scripts/run.sh" >"$logs/run-without-sudo.log" 2>&1 || rc=$?
cat "$logs/run-without-sudo.log"
[ "$rc" -ne 0 ] || fail "run.sh without root or sudo exited 0"
lines=$(grep -c . "$logs/run-without-sudo.log" || true)
[ "$lines" -eq 1 ] || fail "run.sh without root or sudo printed $lines lines, not one"
# A clean root lacks at least the compiler and cmake.
grep -Eq 'apt-get install (.+ )?build-essential( .+)? cmake( |$)' "$logs/run-without-sudo.log" ||
  fail "run.sh without root or sudo did not name the packages to install"
[ ! -e "$home/trellisor/build" ] && [ ! -e "$home/.vst" ] ||
  fail "run.sh without root or sudo left a build folder or ~/.vst behind"
say "without sudo: exit status $rc and one line"

apt_install main apt-sudo.log sudo
printf 'newcomer ALL=(ALL:ALL) NOPASSWD: ALL\n' >"$roots/main/etc/sudoers.d/newcomer"
chmod 0440 "$roots/main/etc/sudoers.d/newcomer"
start=$SECONDS
if ! as_user main newcomer "cd trellisor && ./scripts/run.sh" >"$logs/run.log" 2>&1; then
  tail -n 40 "$logs/run.log" >&2
  fail "./scripts/run.sh failed in a clean root (log: $logs/run.log)"
fi
tail -n 12 "$logs/run.log"
say "./scripts/run.sh passed in $((SECONDS - start)) s"

for f in .vst/Trellisor.so .vst/TrellisorStereo.so .lv2/Trellisor.lv2 .lv2/Trellisor.lv2/manifest.ttl .lv2/Trellisor.lv2/trellisor.ttl .lv2/Trellisor.lv2/presets.ttl \
         .lv2/Trellisor.lv2/trellisor.so .lv2/Trellisor.lv2/trellisor_ui.so; do
  owner=$(as_root main stat -c %U "/home/newcomer/$f") || fail "~/$f is missing"
  [ "$owner" = newcomer ] || fail "~/$f belongs to '$owner', not to the user"
done
for f in demo-in.wav demo-out.wav demo-spectra.png; do
  [ -s "$home/trellisor/demo/$f" ] || fail "the main job wrote no demo/$f"
done
"$sound" heard "$home/trellisor/demo/demo-out.wav" || fail "demo/demo-out.wav is silent"
[ -n "$(png_size "$home/trellisor/demo/demo-spectra.png")" ] || fail "demo/demo-spectra.png is no PNG"

"$sound" tone "$home/tone.wav"
as_root main chown newcomer:newcomer /home/newcomer/tone.wav
as_user main newcomer "trellisor/build/trellisor-render --plugin ~/.vst/Trellisor.so tone.wav tone-out.wav" \
  >"$logs/render-user.log" 2>&1 || { cat "$logs/render-user.log" >&2; fail "the renderer could not play ~/.vst/Trellisor.so"; }
"$sound" tone-heard "$home/tone-out.wav" || fail "the tone through ~/.vst/Trellisor.so is lost"

as_user main newcomer "trellisor/build/trellisor-editor-png editor.png" >"$logs/editor-png-user.log" 2>&1 ||
  { cat "$logs/editor-png-user.log" >&2; fail "build/trellisor-editor-png failed after the main job"; }
expect_editor_png "$home/editor.png" build/trellisor-editor-png
say "~/.vst/Trellisor.so and ~/.lv2/Trellisor.lv2 are the user's; demo written and heard; a tone rendered through it; editor drawn"

# LV2 hosts find the user's bundle by lilv's default path, ~/.lv2 first.
apt_install main apt-lilv.log lilv-utils
expect_lv2info main newcomer /home/newcomer/.lv2/Trellisor.lv2
say "lv2info finds the user's bundle in ~/.lv2/Trellisor.lv2"

# The README's package commands, then the system-wide install that
# install-user.sh suggests, both from the main job's build folder.
start=$SECONDS
deb=trellisor_${version}_amd64.deb
as_user main newcomer "cd trellisor && ./scripts/install-deps.sh --package && cmake -S . -B build && cmake --build build --target package" \
  >"$logs/package.log" 2>&1 || { tail -n 40 "$logs/package.log" >&2; fail "the package did not build after the main job"; }
[ -f "$home/trellisor/build/$deb" ] || fail "the package command wrote no build/$deb"
say "build/$deb built in the main job's root in $((SECONDS - start)) s"
as_user main newcomer "cd trellisor && sudo cmake --install build --prefix /usr/local" >"$logs/prefix.log" 2>&1 ||
  { cat "$logs/prefix.log" >&2; fail "sudo cmake --install build --prefix /usr/local failed after the main job"; }
for f in lib/vst/Trellisor.so lib/vst/TrellisorStereo.so lib/lv2/Trellisor.lv2/manifest.ttl lib/lv2/Trellisor.lv2/trellisor.ttl lib/lv2/Trellisor.lv2/presets.ttl \
         lib/lv2/Trellisor.lv2/trellisor.so lib/lv2/Trellisor.lv2/trellisor_ui.so bin/trellisor-render \
         bin/trellisor-editor-png; do
  [ -f "$roots/main/usr/local/$f" ] || fail "the prefix install put no /usr/local/$f"
done
say "sudo cmake --install build --prefix /usr/local installed both plug-ins and both programs"

# ---------------------------------------------------------------- package
make_root package
cp "$home/trellisor/build/$deb" "$roots/package/tmp/"
start=$SECONDS
apt_install package apt-package.log "/tmp/$deb"
say "apt-get installed $deb and its Depends in $((SECONDS - start)) s"
as_root package useradd --create-home --shell /bin/bash listener
phome=$roots/package/home/listener
"$sound" tone "$phome/tone.wav"
as_root package chown listener:listener /home/listener/tone.wav
as_user package listener "/usr/bin/trellisor-render --info" >"$logs/package-info.log" 2>&1 ||
  { cat "$logs/package-info.log" >&2; fail "/usr/bin/trellisor-render --info failed"; }
grep -q '^plug-in: *\/usr\/lib\/vst\/Trellisor.so$' "$logs/package-info.log" ||
  { cat "$logs/package-info.log" >&2; fail "/usr/bin/trellisor-render did not choose /usr/lib/vst/Trellisor.so"; }
as_user package listener "/usr/bin/trellisor-render tone.wav tone-out.wav" >"$logs/package-render.log" 2>&1 ||
  { cat "$logs/package-render.log" >&2; fail "/usr/bin/trellisor-render failed in the package's root"; }
"$sound" tone-heard "$phome/tone-out.wav" || fail "the tone through /usr/lib/vst/Trellisor.so is lost"
as_user package listener "/usr/bin/trellisor-render --stereo tone.wav tone-stereo-out.wav" \
  >"$logs/package-render-stereo.log" 2>&1 ||
  { cat "$logs/package-render-stereo.log" >&2; fail "/usr/bin/trellisor-render --stereo failed in the package's root"; }
grep -q 'through Trellisor Stereo' "$logs/package-render-stereo.log" ||
  { cat "$logs/package-render-stereo.log" >&2; fail "--stereo did not render through Trellisor Stereo"; }
"$sound" tone-heard "$phome/tone-stereo-out.wav" || fail "the tone through /usr/lib/vst/TrellisorStereo.so is lost"
as_user package listener "trellisor-editor-png editor.png" >"$logs/package-editor-png.log" 2>&1 ||
  { cat "$logs/package-editor-png.log" >&2; fail "trellisor-editor-png failed in the package's root"; }
expect_editor_png "$phome/editor.png" /usr/bin/trellisor-editor-png
say "the package's renderer played a tone through /usr/lib/vst/Trellisor.so and TrellisorStereo.so; its trellisor-editor-png drew the editor"

# Only now the LV2 tools (lilv-utils pulls libraries that would hide a
# missing Depends above).
apt_install package apt-lilv.log lilv-utils
expect_lv2info package listener /usr/lib/lv2/Trellisor.lv2
as_user package listener "lv2apply -i tone.wav -o lv2-out.wav urn:kestova:trellisor" >"$logs/lv2apply-package.log" 2>&1 ||
  { cat "$logs/lv2apply-package.log" >&2; fail "lv2apply could not run the packaged bundle"; }
"$sound" tone-heard "$phome/lv2-out.wav" || fail "the tone through /usr/lib/lv2/Trellisor.lv2 is lost"
say "lv2info finds /usr/lib/lv2/Trellisor.lv2 and lv2apply plays a tone through it"
say "passed"
