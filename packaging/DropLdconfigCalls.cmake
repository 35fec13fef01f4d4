# Run by cpack after it has written the package (CPACK_POST_BUILD_SCRIPTS in
# cmake/Packaging.cmake); CPACK_PACKAGE_FILES names the packages.
#
# CPack's DEB generator adds a postinst and a postrm that call ldconfig to
# every package with a shared object in /lib or /usr/lib or a folder just
# below them, and has no setting to leave them out (CPackDeb.cmake decides
# it from the files alone; only a postinst or postrm of our own in
# CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA replaces them, and an empty one is a
# fault of its own to lintian). Trellisor.so is in /usr/lib/vst, a folder
# the dynamic loader never searches, and nothing links against it, so those
# calls only slow dpkg down; lintian warns (maintscript-calls-ldconfig).
# The package is rebuilt here without the two scripts, and only if they are
# exactly CPack's ldconfig stanzas: any other content stops the build.
find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  # Unpacked with umask 022: as a user other than root, the files get the
  # modes in the package less the umask, and those are what is packed again.
  execute_process(COMMAND sh -c "umask 022 && exec \"$0\" --raw-extract \"$1\" \"$2\"" ${DPKG_DEB} "${deb}" "${tree}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${deb} failed (${rc}): ${err}")
  endif()
  set(dropped)
  foreach(pair "postinst=configure" "postrm=remove")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 script)
    list(GET pair 1 action)
    set(path "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(READ "${path}" text)
    if(NOT text MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"${action}\" \\]; then\n[ \t]*ldconfig\nfi\n*$")
      message(FATAL_ERROR "${deb}: ${script} is not CPack's ldconfig call; not dropping it:\n${text}")
    endif()
    file(REMOVE "${path}")
    list(APPEND dropped ${script})
  endforeach()
  if(dropped)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build "${tree}" "${deb}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-deb --build ${tree} failed (${rc}): ${out}")
    endif()
    message(STATUS "${deb}: without CPack's ldconfig calls (${dropped})")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
