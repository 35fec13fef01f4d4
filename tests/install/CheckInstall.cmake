# Install checks, run with cmake -P (see CMakeLists.txt):
#   -DMODE=prefix     -DBUILD=tree -DROOT=scratch -DDECOY=other.so
#   -DMODE=build-tree -DRENDERER=... -DPLUGIN=... -DSTEREO_PLUGIN=... -DBUILD=tree -DROOT=scratch -DDECOY=other.so
#   -DMODE=user       -DSCRIPT=install-user.sh -DBUILD=tree -DROOT=scratch
# Anything wrong is a FATAL_ERROR.
cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# The VST 2 modules: the mono effect and the stereo one.
set(modules Trellisor.so TrellisorStereo.so)

# A scratch HOME whose ~/.vst holds a different Trellisor.so and
# TrellisorStereo.so (decoys).
function(decoy_home home)
  file(MAKE_DIRECTORY "${home}/.vst")
  foreach(m IN LISTS modules)
    file(COPY_FILE "${DECOY}" "${home}/.vst/${m}")
  endforeach()
endfunction()

# Runs `renderer --info` (with --stereo when `want` is the stereo module)
# with HOME=home and no VST path variables; the plug-in line must name `want`
# (after resolving symlinks), the product line its product.
function(expect_renderer_plays renderer home want what)
  set(stereo)
  set(product "Trellisor VST")
  if(want MATCHES "TrellisorStereo\\.so$")
    set(stereo --stereo)
    set(product "Trellisor Stereo VST")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LXVST_PATH --unset=VST_PATH "HOME=${home}"
                          "${renderer}" --info ${stereo}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE info ERROR_VARIABLE info)
  if(NOT rc EQUAL 0)
    fail("${what}: ${renderer} --info failed (${rc}):\n${info}")
  endif()
  if(NOT info MATCHES "plug-in: *([^\n]+)\n")
    fail("${what}: no plug-in line in:\n${info}")
  endif()
  file(REAL_PATH "${CMAKE_MATCH_1}" got)
  file(REAL_PATH "${want}" want_real)
  if(NOT got STREQUAL want_real)
    fail("${what}: the renderer plays ${got}, expected ${want_real}:\n${info}")
  endif()
  if(NOT info MATCHES "product: *${product}\n" OR NOT info MATCHES "chosen: *[^\n]+")
    fail("${what}: --info does not show ${product} and why it was chosen:\n${info}")
  endif()
  message("${what}: ${got} (${CMAKE_MATCH_0})")
endfunction()

# The program outside its debugging sections names no folder of the build.
function(expect_no_build_path program)
  get_filename_component(name "${program}" NAME)
  set(stripped "${ROOT}/${name}.stripped")
  execute_process(COMMAND objcopy --strip-debug "${program}" "${stripped}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("objcopy --strip-debug ${program} failed (${rc})")
  endif()
  file(STRINGS "${stripped}" hits REGEX "${BUILD}")
  if(hits)
    fail("${program} holds the build tree's path ${BUILD} outside its debug information: ${hits}")
  endif()
endfunction()

# The files of the bundle as the build makes it (every one must be installed).
file(GLOB built_bundle RELATIVE "${BUILD}/lv2/Trellisor.lv2" "${BUILD}/lv2/Trellisor.lv2/*")
list(SORT built_bundle)
if(NOT "trellisor_ui.so" IN_LIST built_bundle OR NOT "trellisor.so" IN_LIST built_bundle)
  fail("the built bundle ${BUILD}/lv2/Trellisor.lv2 holds [${built_bundle}], without both modules")
endif()

# HOME/.lv2/Trellisor.lv2 holds exactly the built bundle.
function(expect_user_bundle home out)
  set(installed "${home}/.lv2/Trellisor.lv2")
  file(GLOB names RELATIVE "${installed}" "${installed}/*")
  list(SORT names)
  if(NOT names STREQUAL built_bundle)
    fail("HOME/.lv2/Trellisor.lv2 holds [${names}], not the built bundle's [${built_bundle}]:\n${out}")
  endif()
  foreach(f IN LISTS names)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${BUILD}/lv2/Trellisor.lv2/${f}" "${installed}/${f}"
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      fail("HOME/.lv2/Trellisor.lv2/${f} is not the built one:\n${out}")
    endif()
  endforeach()
  if(NOT out MATCHES "${installed}")
    fail("the install does not say where the LV2 bundle went:\n${out}")
  endif()
endfunction()

if(MODE STREQUAL "prefix")
  file(REMOVE_RECURSE "${ROOT}")
  set(prefix "${ROOT}/P")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("cmake --install --prefix failed (${rc}):\n${out}")
  endif()
  set(wanted lib/vst/Trellisor.so lib/vst/TrellisorStereo.so bin/trellisor-render bin/trellisor-editor-png)
  foreach(f IN LISTS built_bundle)
    list(APPEND wanted lib/lv2/Trellisor.lv2/${f})
  endforeach()
  foreach(f IN LISTS wanted)
    if(NOT EXISTS "${prefix}/${f}")
      fail("cmake --install --prefix P did not write P/${f}:\n${out}")
    endif()
  endforeach()
  # A new install replaces the bundle whole: nothing of an older one stays.
  file(WRITE "${prefix}/lib/lv2/Trellisor.lv2/stale.ttl" "a file of an older version")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR EXISTS "${prefix}/lib/lv2/Trellisor.lv2/stale.ttl"
     OR NOT EXISTS "${prefix}/lib/lv2/Trellisor.lv2/trellisor.so")
    fail("installing again into P did not replace the bundle whole (${rc}):\n${out}")
  endif()
  file(GLOB_RECURSE everything RELATIVE "${ROOT}" "${ROOT}/*")
  foreach(f IN LISTS everything)
    if(NOT f MATCHES "^P/")
      fail("cmake --install --prefix P wrote outside P: ${f}")
    endif()
  endforeach()
  decoy_home("${ROOT}/home")
  file(MAKE_DIRECTORY "${ROOT}/home/bin")
  file(CREATE_LINK "${prefix}/bin/trellisor-render" "${ROOT}/home/bin/trellisor-render" SYMBOLIC)
  foreach(m IN LISTS modules)
    expect_renderer_plays("${prefix}/bin/trellisor-render" "${ROOT}/home" "${prefix}/lib/vst/${m}"
                          "installed renderer")
    # Linked from a folder of the user's PATH, it still plays its own prefix's plug-in.
    expect_renderer_plays("${ROOT}/home/bin/trellisor-render" "${ROOT}/home" "${prefix}/lib/vst/${m}"
                          "symlinked renderer")
  endforeach()
  # With the plug-in gone from the prefix, the user's copy is the next choice.
  file(REMOVE "${prefix}/lib/vst/Trellisor.so")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LXVST_PATH --unset=VST_PATH "HOME=${ROOT}/home"
                          "${prefix}/bin/trellisor-render" --info
                  OUTPUT_VARIABLE info ERROR_VARIABLE info)
  if(NOT info MATCHES "plug-in: *${ROOT}/home/.vst/Trellisor.so\n")
    fail("without P/lib/vst/Trellisor.so the renderer should fall back on ~/.vst:\n${info}")
  endif()
  expect_no_build_path("${prefix}/bin/trellisor-render")

elseif(MODE STREQUAL "build-tree")
  file(REMOVE_RECURSE "${ROOT}")
  decoy_home("${ROOT}/home")
  expect_renderer_plays("${RENDERER}" "${ROOT}/home" "${PLUGIN}" "build tree's renderer")
  expect_renderer_plays("${RENDERER}" "${ROOT}/home" "${STEREO_PLUGIN}" "build tree's renderer, --stereo")
  expect_no_build_path("${RENDERER}")

elseif(MODE STREQUAL "user")
  file(REMOVE_RECURSE "${ROOT}")
  set(home "${ROOT}/home")
  file(MAKE_DIRECTORY "${home}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SUDO_USER "HOME=${home}" bash "${SCRIPT}" "${BUILD}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("install-user.sh failed (${rc}):\n${out}")
  endif()
  foreach(m IN LISTS modules)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${BUILD}/${m}" "${home}/.vst/${m}"
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      fail("HOME/.vst/${m} is not the built plug-in:\n${out}")
    endif()
    if(NOT out MATCHES "${home}/.vst/${m}")
      fail("the install does not say where ${m} went:\n${out}")
    endif()
  endforeach()
  expect_user_bundle("${home}" "${out}")
  file(GLOB leftovers "${home}/.vst/.*" "${home}/.lv2/.*")
  if(leftovers)
    fail("the install left temporary files: ${leftovers}")
  endif()
  if(NOT out MATCHES "${home}/.vst/Trellisor.so" OR NOT out MATCHES "Ardour does not" OR NOT out MATCHES "LXVST_PATH")
    fail("the install does not say where it installed and how Ardour users find it:\n${out}")
  endif()
  # Installing again over a copy replaces it, the bundle whole.
  foreach(m IN LISTS modules)
    file(WRITE "${home}/.vst/${m}" "old")
  endforeach()
  file(WRITE "${home}/.lv2/Trellisor.lv2/trellisor.so" "old")
  file(WRITE "${home}/.lv2/Trellisor.lv2/stale.ttl" "a file of an older build")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SUDO_USER "HOME=${home}" bash "${SCRIPT}" "${BUILD}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  foreach(m IN LISTS modules)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${BUILD}/${m}" "${home}/.vst/${m}"
                    RESULT_VARIABLE differ)
    if(NOT rc EQUAL 0 OR NOT differ EQUAL 0)
      fail("a second install did not replace the older ${m} (${rc}):\n${out}")
    endif()
  endforeach()
  expect_user_bundle("${home}" "${out}")
  if(EXISTS "${home}/.lv2/Trellisor.lv2/stale.ttl")
    fail("a second install left a file of the older bundle in HOME/.lv2/Trellisor.lv2")
  endif()
  # Through sudo (run as root with SUDO_USER set), for a user whose home does
  # not exist: a clear refusal, nothing written into the HOME it was given.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(root_home "${ROOT}/root-home")
    file(MAKE_DIRECTORY "${root_home}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "SUDO_USER=nobody" "HOME=${root_home}" bash "${SCRIPT}" "${BUILD}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0 OR EXISTS "${root_home}/.vst")
      fail("under sudo for a user without a home the install should refuse and leave root's home alone (${rc}):\n${out}")
    endif()
    if(NOT out MATCHES "nobody" OR NOT out MATCHES "not installing into root's home")
      fail("the refusal does not say why:\n${out}")
    endif()
  endif()

else()
  fail("unknown MODE '${MODE}'")
endif()
