# The plug-in ships no headless backend: neither its symbols (nm -C, debug
# symbols included) nor its texts (the printable strings of the file, as
# strings(1) shows them) name it. The same reading of the
# headless library itself must find it, so the check cannot pass by reading
# nothing. Run as: cmake -DPLUGIN=... -DHEADLESS=libtrellisor_headless.a -P
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RequireTool.cmake)
trellisor_require_tool(nm)
find_program(NM nm)

function(mentions file out)
  execute_process(COMMAND ${NM} -C ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}")
  endif()
  file(STRINGS ${file} texts REGEX "[Hh]eadless")
  string(REGEX MATCHALL "[^\n]*[Hh]eadless[^\n]*" found "${symbols}")
  list(APPEND found ${texts})
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

mentions(${HEADLESS} in_headless)
if(NOT in_headless)
  message(FATAL_ERROR "the headless library ${HEADLESS} does not show its own name: the check reads nothing")
endif()
mentions(${PLUGIN} in_plugin)
if(in_plugin)
  string(REPLACE ";" "\n" in_plugin "${in_plugin}")
  message(FATAL_ERROR "the plug-in carries the headless backend:\n${in_plugin}")
endif()
message("no headless backend in ${PLUGIN}")
