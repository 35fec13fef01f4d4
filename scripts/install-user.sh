#!/usr/bin/env bash
# Installs the built Trellisor.so into the invoking user's ~/.vst, the
# folder the main job installs into:
#   scripts/install-user.sh [BUILD_DIR]      (default: build)
# The user's folder is read now, never at configure time. Run through sudo,
# it installs for the user who ran sudo (owned by them), never into root's
# home unasked. The file is replaced by a rename, so a host that has the old
# copy loaded keeps running it undisturbed.
set -euo pipefail
build=${1:-build}
plugin="$build/Trellisor.so"
if [ ! -f "$plugin" ]; then
  echo "install-user: $plugin is not built (cmake --build $build --target Trellisor)" >&2
  exit 1
fi

user=$(id -un)
home=$HOME
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  user=$SUDO_USER
  home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
  if [ -z "$home" ] || [ ! -d "$home" ]; then
    echo "install-user: run through sudo by $SUDO_USER, whose home folder '${home}' does not exist;" >&2
    echo "install-user: not installing into root's home instead. Run the main job as $SUDO_USER, or" >&2
    echo "install-user: install system-wide: sudo cmake --install $build --prefix /usr/local" >&2
    exit 1
  fi
fi
if [ -z "$home" ] || [ ! -d "$home" ]; then
  echo "install-user: HOME ('${home}') is not a folder; cannot install into ~/.vst" >&2
  exit 1
fi

folder="$home/.vst"
mkdir -p "$folder"
temporary=$(mktemp "$folder/.Trellisor.so.XXXXXX")
trap 'rm -f "$temporary"' EXIT
cp "$plugin" "$temporary"
chmod 0755 "$temporary"
if [ "$user" != "$(id -un)" ]; then
  chown "$user": "$folder" "$temporary"
fi
mv -f "$temporary" "$folder/Trellisor.so"
trap - EXIT

echo "Plug-in installed for $user: $folder/Trellisor.so"
echo "  Qtractor, Audacity and MusE look in ~/.vst by default. Ardour does not: add"
echo "  $folder under Edit > Preferences > Plugins > VST (Linux VST path) and rescan,"
echo "  or start Ardour with LXVST_PATH=$folder, or install for everyone with"
echo "  sudo cmake --install $build --prefix /usr/local"
