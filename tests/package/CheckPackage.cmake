# Checks of the Debian package, run with cmake -P:
#   -DMODE=build    -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=dir
#   -DMODE=contents -DOUT=dir -DROOT=scratch -DBUILD=tree -DDECOY=other.so -DLICENSE=file [-DSANITIZED=1]
#   -DMODE=scanner  -DOUT=dir -DROOT=scratch [-DSCANNER=path] [-DSANITIZED=1]
#   -DMODE=lintian  -DOUT=dir
#   -DMODE=manpages -DOUT=dir -DROOT=scratch
#   -DMODE=manpage-options -DPROGRAM=path -DPAGE=file.1
# A missing tool is a FATAL_ERROR naming it; "SKIP:" only for a sanitizer
# build or TRELLISOR_SKIP_REAL_HOSTS=1 (the scanner); anything wrong is a
# FATAL_ERROR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RequireTool.cmake)
trellisor_require_tool(dpkg-deb)
trellisor_require_tool(objdump)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# The one package in OUT.
function(find_package_file out_var)
  file(GLOB debs "${OUT}/*.deb")
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    fail("expected exactly one .deb in ${OUT}, found ${count}: ${debs} (does the package build test pass?)")
  endif()
  set(${out_var} "${debs}" PARENT_SCOPE)
endfunction()

function(unpack deb root)
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  execute_process(COMMAND dpkg-deb -x "${deb}" "${root}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("dpkg-deb -x ${deb} failed (${rc}): ${err}")
  endif()
endfunction()

# A manual page as man shows it, in plain ASCII on lines long enough that
# no option is broken across two; `warnings` gets what man and groff said
# about the page's source.
function(render_page page out_var warnings_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=200 --unset=MAN_KEEP_FORMATTING
                          --unset=MANOPT --unset=MANROFFSEQ man --warnings -l "${page}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0)
    fail("man -l ${page} failed (${rc}):\n${warnings}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
  set(${warnings_var} "${warnings}" PARENT_SCOPE)
endfunction()

function(control_field deb field out_var)
  execute_process(COMMAND dpkg-deb -f "${deb}" ${field} OUTPUT_VARIABLE value RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    fail("dpkg-deb -f ${deb} ${field} failed (${rc})")
  endif()
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "build")
  file(REMOVE_RECURSE "${OUT}")
  execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${OUT}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message("${output}")
  if(NOT rc EQUAL 0)
    fail("cpack failed (${rc})")
  endif()
  find_package_file(deb)
  message("built ${deb}")

elseif(MODE STREQUAL "contents")
  find_package_file(deb)
  unpack("${deb}" "${ROOT}")

  # Exactly the two plug-ins, the two programs and their manual pages,
  # besides the documents in usr/share/doc/trellisor.
  file(GLOB_RECURSE files RELATIVE "${ROOT}" LIST_DIRECTORIES false "${ROOT}/*")
  set(programs)
  foreach(f IN LISTS files)
    if(f MATCHES "^usr/share/doc/trellisor/")
      continue()
    endif()
    list(APPEND programs "${f}")
  endforeach()
  list(SORT programs)
  # The bundle: every file the build puts in it.
  file(GLOB built_bundle RELATIVE "${BUILD}/lv2/Trellisor.lv2" "${BUILD}/lv2/Trellisor.lv2/*")
  set(expected usr/bin/trellisor-editor-png usr/bin/trellisor-render usr/lib/vst/Trellisor.so
               usr/lib/vst/TrellisorStereo.so usr/share/man/man1/trellisor-editor-png.1.gz
               usr/share/man/man1/trellisor-render.1.gz)
  foreach(f IN LISTS built_bundle)
    list(APPEND expected usr/lib/lv2/Trellisor.lv2/${f})
  endforeach()
  list(SORT expected)
  if(NOT "usr/lib/lv2/Trellisor.lv2/trellisor_ui.so" IN_LIST expected OR NOT programs STREQUAL expected)
    fail("the package holds ${files}; expected usr/bin/trellisor-editor-png, usr/bin/trellisor-render, "
         "usr/lib/vst/Trellisor.so and TrellisorStereo.so, the bundle usr/lib/lv2/Trellisor.lv2 as built ([${built_bundle}], "
         "with the plug-in's and the editor's modules), the two manual pages in usr/share/man/man1 and docs only")
  endif()
  # The packaged bundle is the built one, Turtle byte for byte.
  foreach(f manifest.ttl trellisor.ttl presets.ttl)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${BUILD}/lv2/Trellisor.lv2/${f}"
                            "${ROOT}/usr/lib/lv2/Trellisor.lv2/${f}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      fail("usr/lib/lv2/Trellisor.lv2/${f} is not the built one")
    endif()
  endforeach()
  control_field("${deb}" Provides provides)
  if(NOT provides STREQUAL "lv2-plugin")
    fail("Provides is '${provides}', expected 'lv2-plugin' as Debian's LV2 plug-in packages declare")
  endif()
  set(plugin "${ROOT}/usr/lib/vst/Trellisor.so")
  set(stereo_plugin "${ROOT}/usr/lib/vst/TrellisorStereo.so")
  set(renderer "${ROOT}/usr/bin/trellisor-render")
  foreach(module "${plugin}" "${stereo_plugin}")
    if(NOT IS_DIRECTORY "${ROOT}/usr/lib/vst" OR IS_SYMLINK "${module}")
      fail("${module} is not a plain file in a plain folder")
    endif()
    file(READ "${module}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      fail("${module} is not an ELF file")
    endif()
  endforeach()

  # The unpacked renderer runs and reports the unpacked plug-in; the package
  # version is the plug-in's vendor version, a digit per part.
  execute_process(COMMAND "${renderer}" --plugin "${plugin}" --info
                  RESULT_VARIABLE rc OUTPUT_VARIABLE info ERROR_VARIABLE info)
  if(NOT rc EQUAL 0)
    fail("the packaged trellisor-render --info failed (${rc}):\n${info}")
  endif()
  if(NOT info MATCHES "product: *Trellisor VST")
    fail("the packaged plug-in does not report the product Trellisor VST:\n${info}")
  endif()
  if(NOT info MATCHES "vendor version: *([0-9])([0-9])([0-9])\n")
    fail("no three-digit vendor version in:\n${info}")
  endif()
  set(version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
  get_filename_component(name "${deb}" NAME)
  if(NOT name STREQUAL "trellisor_${version}_amd64.deb")
    fail("the package file is ${name}; the plug-in's vendor version asks for trellisor_${version}_amd64.deb")
  endif()
  foreach(pair "Package=trellisor" "Version=${version}" "Architecture=amd64" "Section=sound")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 field)
    list(GET pair 1 want)
    control_field("${deb}" ${field} got)
    if(NOT got STREQUAL want)
      fail("${field} is '${got}', expected '${want}'")
    endif()
  endforeach()
  # Without --plugin the packaged renderer plays the packaged plug-in (with
  # --stereo the stereo one), even with a different Trellisor.so and
  # TrellisorStereo.so in the user's ~/.vst; and it holds no path of the
  # build tree, so it works the same once that tree is gone.
  file(MAKE_DIRECTORY "${ROOT}/home/.vst")
  file(COPY_FILE "${DECOY}" "${ROOT}/home/.vst/Trellisor.so")
  file(COPY_FILE "${DECOY}" "${ROOT}/home/.vst/TrellisorStereo.so")
  foreach(choice "${plugin}|" "${stereo_plugin}|--stereo")
    string(REPLACE "|" ";" choice "${choice}")
    list(GET choice 0 want)
    list(GET choice 1 flag)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LXVST_PATH --unset=VST_PATH "HOME=${ROOT}/home"
                            "${renderer}" --info ${flag}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE info ERROR_VARIABLE info)
    if(NOT rc EQUAL 0 OR NOT info MATCHES "plug-in: *${want}\n" OR NOT info MATCHES "chosen: *installed with this program")
      fail("the packaged renderer ${flag} does not play ${want} by default (${rc}):\n${info}")
    endif()
  endforeach()
  # (A sanitizer build records the names of the sources of its globals,
  # among them the pictures' source generated in the build tree; the
  # shipped package is never such a build.)
  if(NOT SANITIZED)
    foreach(binary "${renderer}" "${ROOT}/usr/bin/trellisor-editor-png" "${plugin}" "${stereo_plugin}")
      file(STRINGS "${binary}" hits REGEX "${BUILD}")
      if(hits)
        fail("${binary} holds the build tree's path ${BUILD}: ${hits}")
      endif()
    endforeach()
  endif()

  control_field("${deb}" Description description)
  string(REPLACE "\n" ";" description_lines "${description}")
  list(LENGTH description_lines description_count)
  if(description_count LESS 4 OR NOT description MATCHES "VST")
    fail("the description is too thin for a musician:\n${description}")
  endif()

  # Depends is computed from the programs: it names the package of every
  # shared library that either of them needs, with versions from the
  # libraries' symbols files.
  control_field("${deb}" Depends depends)
  if(NOT depends MATCHES "libc6 \\(>= [0-9]")
    fail("Depends does not look computed: '${depends}'")
  endif()
  # The package names alone: versions dropped, alternatives split.
  string(REGEX REPLACE " *\\([^)]*\\)" "" depends_names "${depends}")
  string(REGEX REPLACE " *[,|] *" ";" depends_names "${depends_names}")
  foreach(binary "${plugin}" "${renderer}" "${ROOT}/usr/bin/trellisor-editor-png")
    execute_process(COMMAND objdump -p "${binary}" OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      fail("objdump -p ${binary} failed")
    endif()
    string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
    if(NOT needed)
      fail("${binary} needs no shared library?")
    endif()
    foreach(entry IN LISTS needed)
      string(REGEX REPLACE "NEEDED +" "" library "${entry}")
      execute_process(COMMAND dpkg-query -S "*/x86_64-linux-gnu/${library}" OUTPUT_VARIABLE owners RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        fail("no installed package holds ${library}, which ${binary} needs")
      endif()
      string(REGEX MATCH "^[^:,]+" owner "${owners}")
      if(NOT owner IN_LIST depends_names)
        fail("${binary} needs ${library} from ${owner}, which Depends leaves out: '${depends}'")
      endif()
    endforeach()
  endforeach()

  # The changelog's latest entry names the package's version (a native
  # version, so Debian's name for it is changelog.gz), and the copyright
  # file is in Debian's machine-readable format with LICENSE's copyright
  # line and license text.
  trellisor_require_tool(gzip)
  set(doc "${ROOT}/usr/share/doc/trellisor")
  execute_process(COMMAND gzip -dc "${doc}/changelog.gz" RESULT_VARIABLE rc OUTPUT_VARIABLE changelog
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("gzip -dc ${doc}/changelog.gz failed (${rc}): ${err}")
  endif()
  if(NOT changelog MATCHES "^trellisor \\(([^)]+)\\) [a-z]+; urgency=")
    fail("${doc}/changelog.gz does not start with a Debian changelog entry of trellisor:\n${changelog}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL version)
    fail("the changelog's latest entry is version ${CMAKE_MATCH_1}, the package's version is ${version}")
  endif()
  file(READ "${doc}/copyright" copyright)
  file(READ "${LICENSE}" license)
  if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    fail("${doc}/copyright is not in the machine-readable format:\n${copyright}")
  endif()
  if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    fail("no copyright line and license text in ${LICENSE}")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" license_text)
  string(FIND "${copyright}" "\nCopyright: ${holder}\nLicense: Expat\n" at)
  if(at LESS 0)
    fail("${doc}/copyright does not give the Expat (MIT) license to '${holder}' as LICENSE does:\n${copyright}")
  endif()
  # The stand-alone license paragraph, its field's lines unindented.
  if(NOT copyright MATCHES "\n\nLicense: Expat\n(( [^\n]*\n?)+)")
    fail("${doc}/copyright has no paragraph with the Expat license's text:\n${copyright}")
  endif()
  string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" stated "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "(^|\n) " "\\1" stated "${stated}")
  string(STRIP "${stated}" stated)
  if(NOT stated STREQUAL license_text)
    fail("the license text in ${doc}/copyright is not LICENSE's:\n${stated}\n--- LICENSE:\n${license_text}")
  endif()
  message("package ${name}: ${programs}; Depends: ${depends}")

elseif(MODE STREQUAL "scanner")
  if(SANITIZED)
    message("SKIP: Ardour's scanner cannot load a sanitizer-instrumented Trellisor.so")
    return()
  endif()
  trellisor_require_tool(/usr/lib/ardour7/ardour-vst-scanner REAL_HOST)
  if(TRELLISOR_TOOL_SKIPPED)
    return()
  endif()
  find_package_file(deb)
  unpack("${deb}" "${ROOT}")
  # A private HOME and XDG folders (the scanner's cache follows
  # XDG_CACHE_HOME when the caller has one): the scanner writes its cache
  # there, not into the user's. Each module scanned on its own: its name,
  # its ID (written backwards by the scanner) and its cache entry.
  get_filename_component(libdir "${SCANNER}" DIRECTORY)
  foreach(entry "Trellisor.so|0VSK|Trellisor VST|1263752752" "TrellisorStereo.so|1VSK|Trellisor Stereo|1263752753")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 id)
    list(GET entry 2 shown)
    list(GET entry 3 number)
    set(plugin "${ROOT}/usr/lib/vst/${file}")
    set(home "${ROOT}/home-${file}")
    file(REMOVE_RECURSE "${home}")
    file(MAKE_DIRECTORY "${home}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${home}" "XDG_CACHE_HOME=${home}/.cache"
                            "XDG_CONFIG_HOME=${home}/.config" "LD_LIBRARY_PATH=${libdir}"
                            "${SCANNER}" -f -v "${plugin}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("${output}")
    if(NOT rc EQUAL 0)
      fail("the scanner failed on ${plugin} (${rc})")
    endif()
    if(NOT output MATCHES "Found Plugin: '${id}' ${shown}\n")
      fail("the scanner did not report ${shown} ('${id}') from ${plugin}")
    endif()
    file(GLOB_RECURSE caches "${home}/*.v2i")
    if(NOT caches)
      fail("the scanner wrote no cache entry under the private HOME")
    endif()
    list(GET caches 0 cache)
    file(READ "${cache}" entry)
    if(NOT entry MATCHES "id=\"${number}\" name=\"${shown}\"" OR NOT entry MATCHES "creator=\"Kestova Software, Halvoren\"")
      fail("the scanner's cache entry does not describe ${shown}:\n${entry}")
    endif()
    message("Ardour's scanner loaded ${plugin}")
  endforeach()

elseif(MODE STREQUAL "lintian")
  # Debian's own checker, every tag of severity warning or error a failure.
  # --no-override: an override file shipped in the package hides nothing.
  trellisor_require_tool(lintian)
  find_package_file(deb)
  execute_process(COMMAND lintian --version OUTPUT_VARIABLE lintian_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND lintian --fail-on error,warning --no-override --display-level ">=warning" "${deb}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]+" tags "${output}")
  if(NOT rc EQUAL 0 OR tags)
    fail("${lintian_version} on ${deb} (${rc}):\n${output}${errors}")
  endif()
  message("${lintian_version}: no error or warning on ${deb}")

elseif(MODE STREQUAL "manpages")
  # The packaged manual pages as a user's `man` shows them: each renders,
  # with its name and synopsis, and neither man nor groff has anything to
  # say about its source.
  trellisor_require_tool(man)
  find_package_file(deb)
  unpack("${deb}" "${ROOT}")
  foreach(program trellisor-render trellisor-editor-png)
    set(page "${ROOT}/usr/share/man/man1/${program}.1.gz")
    if(NOT EXISTS "${page}")
      fail("the package has no manual page ${program}.1.gz in usr/share/man/man1")
    endif()
    render_page("${page}" text warnings)
    if(NOT warnings STREQUAL "")
      fail("man --warnings -l ${page}:\n${warnings}")
    endif()
    if(NOT text MATCHES "\nNAME\n +${program} - [^\n]+\n" OR NOT text MATCHES "\nSYNOPSIS\n +${program} ")
      fail("${page} renders without its NAME line or SYNOPSIS:\n${text}")
    endif()
    string(LENGTH "${text}" length)
    message("${page}: ${length} characters, no warnings")
  endforeach()

elseif(MODE STREQUAL "manpage-options")
  # The page's OPTIONS section has an entry for every option the program
  # lists, and none for an option it no longer has. The program's own list:
  # its --help, or, for a program without --help, the usage line it prints
  # when it rejects it.
  trellisor_require_tool(man)
  get_filename_component(program "${PROGRAM}" NAME)
  execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE help_errors)
  if(rc EQUAL 0)
    set(listing "${help}")
  elseif(rc EQUAL 2 AND help_errors MATCHES "usage: ([^)\n]+)")
    set(listing "${CMAKE_MATCH_1}")
  else()
    fail("${program} --help printed neither help nor a usage line (${rc}):\n${help}${help_errors}")
  endif()
  string(REGEX MATCHALL "--[a-z0-9][a-z0-9-]*" listed "${listing}")
  string(REGEX MATCHALL "(^|[ \t\n\\[])-[a-zA-Z],--" short_options "${listing}")
  foreach(short IN LISTS short_options)
    string(REGEX REPLACE "^[ \t\n\\[]?(-[a-zA-Z]),--$" "\\1" short "${short}")
    list(APPEND listed "${short}")
  endforeach()
  list(REMOVE_DUPLICATES listed)
  if(NOT listed)
    fail("no option found in what ${program} --help printed:\n${listing}")
  endif()

  render_page("${PAGE}" text warnings)
  if(NOT text MATCHES "\nOPTIONS\n(.*)")
    fail("${PAGE} has no OPTIONS section")
  endif()
  set(section "${CMAKE_MATCH_1}")
  # Up to the next heading, the first line that starts in column one.
  string(REGEX MATCH "\n[^ \n][^\n]*\n" next_heading "${section}")
  if(next_heading)
    string(FIND "${section}" "${next_heading}" end)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  # An entry's tag starts a line at the section's indentation:
  # "-q, --quiet", "--set name=value", "--info Print ...".
  string(REGEX MATCHALL "\n       -[^ ,\n]+(, -[^ ,\n]+)*" tags "\n${section}")
  set(documented)
  foreach(tag IN LISTS tags)
    string(REGEX MATCHALL "-[a-zA-Z0-9-]+" names "${tag}")
    list(APPEND documented ${names})
  endforeach()
  set(undocumented)
  foreach(option IN LISTS listed)
    if(NOT option IN_LIST documented)
      list(APPEND undocumented "${option}")
    endif()
  endforeach()
  set(stale)
  foreach(option IN LISTS documented)
    if(NOT option IN_LIST listed)
      list(APPEND stale "${option}")
    endif()
  endforeach()
  if(undocumented OR stale)
    list(JOIN undocumented " " undocumented)
    list(JOIN stale " " stale)
    list(JOIN listed " " listed)
    list(JOIN documented " " documented)
    fail("${PAGE} and ${program} disagree.\nWithout an entry under OPTIONS: '${undocumented}'\n"
         "An entry under OPTIONS but not listed by the program: '${stale}'\n"
         "${program} lists: ${listed}\n${PAGE} documents: ${documented}")
  endif()
  list(JOIN listed " " listed)
  message("${PAGE}: each of ${listed} has its entry under OPTIONS")

else()
  fail("unknown MODE '${MODE}'")
endif()
