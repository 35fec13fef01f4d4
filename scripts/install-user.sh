#!/usr/bin/env bash
# Installs the built plug-ins for the invoking user, where the main job
# installs them: Trellisor.so and TrellisorStereo.so into ~/.vst, the LV2
# bundle (both plug-ins) into ~/.lv2/Trellisor.lv2.
#   scripts/install-user.sh [BUILD_DIR]      (default: build)
# The user's folders are read now, never at configure time. Run through
# sudo, it installs for the user who ran sudo (owned by them), never into
# root's home unasked. Each is replaced by a rename, the bundle whole (no
# module or Turtle of an older build left in it), so a host that has the old
# copy loaded keeps running it undisturbed.
set -euo pipefail
build=${1:-build}
# The VST 2 modules: the mono effect and the stereo one.
plugins="Trellisor.so TrellisorStereo.so"
bundle="$build/lv2/Trellisor.lv2"
# The bundle: the plug-in's module, its editor's module, their Turtle and the
# factory presets.
modules="trellisor.so trellisor_ui.so"
turtle="manifest.ttl trellisor.ttl presets.ttl"
for built in $(for f in $plugins; do echo "$build/$f"; done) $(for f in $modules $turtle; do echo "$bundle/$f"; done); do
  if [ ! -f "$built" ]; then
    echo "install-user: $built is not built (cmake --build $build)" >&2
    exit 1
  fi
done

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
  echo "install-user: HOME ('${home}') is not a folder; cannot install into ~/.vst and ~/.lv2" >&2
  exit 1
fi

# Under sudo, what is written becomes the user's (the folders themselves,
# not what else they hold).
owned() {
  if [ "$user" != "$(id -un)" ]; then
    chown "$user": "$@"
  fi
}

folder="$home/.vst"
lv2folder="$home/.lv2"
mkdir -p "$folder" "$lv2folder"
owned "$folder" "$lv2folder"
temporary=""
staging=$(mktemp -d "$lv2folder/.Trellisor.lv2.XXXXXX")
old=""
trap 'rm -rf ${temporary:+"$temporary"} "$staging" ${old:+"$old"}' EXIT
for f in $plugins; do
  temporary=$(mktemp "$folder/.$f.XXXXXX")
  cp "$build/$f" "$temporary"
  chmod 0755 "$temporary"
  owned "$temporary"
  mv -f "$temporary" "$folder/$f"
  temporary=""
done

# The bundle: a complete copy beside the old one, then two renames.
for f in $modules $turtle; do cp "$bundle/$f" "$staging/"; done
chmod 0755 "$staging"
for f in $modules; do chmod 0755 "$staging/$f"; done
for f in $turtle; do chmod 0644 "$staging/$f"; done
owned "$staging" "$staging"/*
if [ -e "$lv2folder/Trellisor.lv2" ]; then
  old=$(mktemp -d "$lv2folder/.Trellisor.lv2.old.XXXXXX")
  mv "$lv2folder/Trellisor.lv2" "$old/"
fi
mv "$staging" "$lv2folder/Trellisor.lv2"
rm -rf ${old:+"$old"}
trap - EXIT

echo "Plug-ins installed for $user:"
echo "  LV2:   $lv2folder/Trellisor.lv2 (urn:kestova:trellisor and urn:kestova:trellisor-stereo)"
echo "  VST 2: $folder/Trellisor.so and $folder/TrellisorStereo.so"
echo "  Ardour, Qtractor, Audacity and MusE look in ~/.lv2 by default. Where a host lists"
echo "  both formats, choose LV2; on a stereo track choose Trellisor Stereo (README)."
echo "  Ardour does not look in ~/.vst: add"
echo "  $folder under Edit > Preferences > Plugins > VST (Linux VST path) and rescan,"
echo "  or start Ardour with LXVST_PATH=$folder, or install for everyone with"
echo "  sudo cmake --install $build --prefix /usr/local"
