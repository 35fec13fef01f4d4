# Where things install, one rule for every way of installing:
#   cmake --install build --prefix P   P/lib/vst/Trellisor.so and
#                                      TrellisorStereo.so,
#                                      P/lib/lv2/Trellisor.lv2/ (both LV2
#                                      plug-ins), P/bin/trellisor-*,
#                                      P/share/doc/trellisor, P/share/man/man1
#   the Debian package                 the same under /usr
#   the main job (scripts/run.sh)      copies both VST 2 modules into the
#                                      invoking user's ~/.vst and the bundle into
#                                      ~/.lv2 itself (scripts/install-user.sh);
#                                      nothing here knows a home folder.
# The renderer finds the plug-ins from its own location (P/bin -> P/lib/vst),
# so an installed renderer plays the plug-ins installed with it.
# Debian package: built with
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
# The package version is the project's version, from which the plug-in's
# vendor version is made too (cmake/TrellisorVersion.h.in: 1.0.4 is 104).
set(TRELLISOR_PACKAGE_VERSION "${PROJECT_VERSION}")

set(TRELLISOR_PACKAGE_CONTACT "Kestova Software <support@kestova.invalid>")

install(TARGETS Trellisor TrellisorStereo LIBRARY DESTINATION lib/vst)
# The LV2 bundle, whole: an install first removes the bundle it replaces, so
# no module or Turtle of an older version stays beside the new ones.
install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/Trellisor.lv2\")")
install(TARGETS trellisor_lv2_dsp trellisor_lv2_ui LIBRARY DESTINATION lib/lv2/Trellisor.lv2)
install(FILES ${TRELLISOR_LV2_FOLDER}/Trellisor.lv2/manifest.ttl ${TRELLISOR_LV2_FOLDER}/Trellisor.lv2/trellisor.ttl
              ${TRELLISOR_LV2_FOLDER}/Trellisor.lv2/presets.ttl
        DESTINATION lib/lv2/Trellisor.lv2 PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS trellisor-render trellisor-editor-png RUNTIME DESTINATION bin)

# The documents, in Debian's places, for every way of installing:
#   share/doc/trellisor/README.md
#   share/doc/trellisor/copyright      the MIT license in Debian's
#                                      machine-readable format, made from
#                                      LICENSE (its copyright line and text)
#   share/doc/trellisor/changelog.gz   in Debian's changelog format; the
#                                      package's version is native (no
#                                      Debian revision), so Debian names it
#                                      changelog.gz, not changelog.Debian.gz
#   share/man/man1/trellisor-render.1.gz, trellisor-editor-png.1.gz
# They are made at configure time in build/packaging: the changelog's top
# entry takes TRELLISOR_PACKAGE_VERSION, so it always names the version the
# package has. Compressed with gzip -9n: no name and no time in the header,
# the same bytes from the same text.
find_program(TRELLISOR_GZIP gzip REQUIRED)
set(_trellisor_docs ${CMAKE_BINARY_DIR}/packaging)
set(_trellisor_packaging ${PROJECT_SOURCE_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${_trellisor_packaging}/copyright.in ${_trellisor_packaging}/changelog.in
  ${_trellisor_packaging}/trellisor-render.1 ${_trellisor_packaging}/trellisor-editor-png.1)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE _trellisor_license)
if(NOT _trellisor_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "Packaging: no \"Copyright (c) ...\" line followed by the license text in LICENSE")
endif()
set(TRELLISOR_COPYRIGHT "${CMAKE_MATCH_1}")
# The text as a field of the copyright file: every line indented by one
# space, an empty line written " .".
string(STRIP "${CMAKE_MATCH_2}" _trellisor_license_text)
string(REPLACE "\n\n" "\n.\n" _trellisor_license_text "${_trellisor_license_text}")
string(REPLACE "\n" "\n " TRELLISOR_LICENSE_TEXT " ${_trellisor_license_text}")
configure_file(${_trellisor_packaging}/copyright.in ${_trellisor_docs}/copyright @ONLY)
configure_file(${_trellisor_packaging}/changelog.in ${_trellisor_docs}/changelog @ONLY)

# gzip -9n of `source` into `target`, rewritten only when its bytes change.
function(trellisor_gzip source target)
  execute_process(COMMAND ${TRELLISOR_GZIP} -9n -c INPUT_FILE ${source} OUTPUT_FILE ${target}.new
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Packaging: gzip -9n ${source} failed (${rc})")
  endif()
  file(COPY_FILE ${target}.new ${target} ONLY_IF_DIFFERENT)
  file(REMOVE ${target}.new)
endfunction()
trellisor_gzip(${_trellisor_docs}/changelog ${_trellisor_docs}/changelog.gz)
set(_trellisor_pages)
foreach(program trellisor-render trellisor-editor-png)
  trellisor_gzip(${_trellisor_packaging}/${program}.1 ${_trellisor_docs}/${program}.1.gz)
  list(APPEND _trellisor_pages ${_trellisor_docs}/${program}.1.gz)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_trellisor_docs}/copyright ${_trellisor_docs}/changelog.gz
        DESTINATION share/doc/trellisor PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${_trellisor_pages}
        DESTINATION share/man/man1 PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "trellisor")
set(CPACK_PACKAGE_VERSION "${TRELLISOR_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kestova Software, Halvoren")
set(CPACK_PACKAGE_CONTACT "${TRELLISOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Everything that `cmake --install` installs: build tree, project name,
# component, subdirectory.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
# Installed programs without their debugging sections.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "trellisor_${TRELLISOR_PACKAGE_VERSION}_amd64.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack gives a package with a shared object under /usr/lib a postinst and a
# postrm calling ldconfig, with no setting to leave them out; the plug-in's
# folder is no library folder, and this drops them again.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DropLdconfigCalls.cmake)
set(CPACK_DEBIAN_PACKAGE_ENHANCES "ardour, carla")
# As Debian's LV2 plug-in packages declare.
set(CPACK_DEBIAN_PACKAGE_PROVIDES "lv2-plugin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spectral resynthesis audio effect (LV2 and VST 2 plug-in)")
# CPack puts the summary above this text as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Trellisor rebuilds a sound from its spectrum. It listens to the input in
short frames and plays every loud enough partial back through a bank of
oscillators - sine, triangle, saw, square or a mixed shape - so that voices,
drums and instruments turn into glassy, buzzing or organ-like textures.
Seven controls set how much of the spectrum is rebuilt, the threshold, the
waveform, a pitch nudge, the frame size, whether the oscillators follow the
measured frequencies, and an optional smoothing window.

Trellisor rebuilds its first input and plays it on both outputs; Trellisor
Stereo rebuilds each channel of a stereo track on its own. The LV2 plug-ins
(urn:kestova:trellisor and urn:kestova:trellisor-stereo) are in
/usr/lib/lv2/Trellisor.lv2, where LV2 hosts look by default; the VST 2
plug-ins are Trellisor.so and TrellisorStereo.so in /usr/lib/vst, a folder
on the default VST path of Ardour 7 and MusE 4. Both formats sound the same;
LV2 hosts keep settings by port symbol. The plug-ins report 1024 samples of
latency, which Ardour compensates. The package also ships trellisor-render,
which renders audio files through the VST 2 plug-ins offline, and
trellisor-editor-png, which draws the editor to a picture.")
include(CPack)
