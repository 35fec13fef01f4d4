# Where things install, one rule for every way of installing:
#   cmake --install build --prefix P   P/lib/vst/Trellisor.so, P/bin/trellisor-*
#   the Debian package                 the same under /usr
#   the main job (scripts/run.sh)      copies Trellisor.so into the invoking
#                                      user's ~/.vst itself; nothing here
#                                      knows a home folder.
# The renderer finds the plug-in from its own location (P/bin -> P/lib/vst),
# so an installed renderer plays the plug-in installed with it.
# Debian package: built with
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
if(TARGET Trellisor)
  install(TARGETS Trellisor LIBRARY DESTINATION lib/vst)
endif()
foreach(program trellisor-render trellisor-editor-png)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/trellisor)

# The package version is the plug-in's vendor version, one digit per part:
# 104 is 1.0.4.
set(_trellisor_version_source ${PROJECT_SOURCE_DIR}/vst2/Trellisor.cpp)
set(TRELLISOR_PACKAGE_VERSION "${PROJECT_VERSION}")
if(EXISTS ${_trellisor_version_source})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_trellisor_version_source})
  file(READ ${_trellisor_version_source} _trellisor_source)
  if(_trellisor_source MATCHES "getVendorVersion\\(\\)[^{]*{[ \t\r\n]*return[ \t]+([0-9]+)[ \t]*;")
    string(REGEX REPLACE "([0-9])" "\\1." _trellisor_dotted "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\\.$" "" TRELLISOR_PACKAGE_VERSION "${_trellisor_dotted}")
  else()
    message(WARNING "Packaging: no vendor version found in ${_trellisor_version_source}; using ${PROJECT_VERSION}")
  endif()
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "trellisor")
set(CPACK_PACKAGE_VERSION "${TRELLISOR_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kestova Software, Halvoren")
set(CPACK_PACKAGE_CONTACT "Kestova Software <support@kestova.invalid>")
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
set(CPACK_DEBIAN_PACKAGE_ENHANCES "ardour, carla")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spectral resynthesis audio effect (VST 2 plug-in)")
# CPack puts the summary above this text as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Trellisor rebuilds a sound from its spectrum. It listens to the input in
short frames and plays every loud enough partial back through a bank of
oscillators - sine, triangle, saw, square or a mixed shape - so that voices,
drums and instruments turn into glassy, buzzing or organ-like textures.
Seven controls set how much of the spectrum is rebuilt, the threshold, the
waveform, a pitch nudge, the frame size, whether the oscillators follow the
measured frequencies, and an optional smoothing window.

The plug-in is /usr/lib/vst/Trellisor.so, a folder on the default VST path
of Ardour 7 and MusE 4; other hosts may need it added to their VST folders.
It reports 1024 samples of latency, which Ardour compensates. The package
also ships trellisor-render, which renders audio files through the plug-in
offline, and trellisor-editor-png, which draws its editor to a picture.")
include(CPack)
