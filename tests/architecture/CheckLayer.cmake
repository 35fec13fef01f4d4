# One layer of the one-way dependency rule, checked on what the build made
# (cmake -P). The engine, the toolkit and the editor know no plug-in format,
# and no layer reaches up to one built on it.
#   -DNAME=layer           for the messages
#   -DFOLDERS=list         source folders of the layer (relative to SOURCE)
#   -DLIBRARIES=list       the layer's built static libraries
#   -DINCLUDES=list        the include path of each of its targets
#   -DLINKS=list           every target its targets link, transitively
#   -DSOURCE=dir           the source tree
#   -DFORBIDDEN_FOLDERS=list   folders that may not be on the include path
#   -DFORBIDDEN_TARGETS=regex  targets that may not be linked
#   -DFORBIDDEN_SYMBOLS=regex  what no undefined symbol of the libraries may name
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RequireTool.cmake)
trellisor_require_tool(nm)

# Lists given as "a|b" (each item itself a ;-list of generated values).
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")

set(faults "")

foreach(dir IN LISTS INCLUDES)
  foreach(folder IN LISTS FORBIDDEN_FOLDERS)
    if(dir MATCHES "^${SOURCE}/${folder}(/|$)")
      string(APPEND faults "  ${dir} is on the include path\n")
    endif()
  endforeach()
endforeach()

foreach(target IN LISTS LINKS)
  if(target MATCHES "${FORBIDDEN_TARGETS}")
    string(APPEND faults "  links ${target}\n")
  endif()
endforeach()

# No file of the layer includes a binding's header, whatever the path.
set(binding_header "#include *[<\"]([A-Za-z0-9_/.]*/)?(AEffect|AudioEffect|AudioEffectX|AEffEditor|AEffGUIEditor|Trellisor|TrellisorEdit|TrellisorEditor|VstMain)\\.h")
set(scanned 0)
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS ${file} lines REGEX "${binding_header}")
    foreach(line IN LISTS lines)
      string(APPEND faults "  ${file}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(scanned EQUAL 0)
  message(FATAL_ERROR "${NAME}: no source file found under ${FOLDERS}: the check read nothing")
endif()

find_program(NM nm)
set(references 0)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -u -C "${library}" OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm -u ${library} failed (${rc})")
  endif()
  string(REGEX MATCHALL "[^\n]*(${FORBIDDEN_SYMBOLS})[^\n]*" reaching "${undefined}")
  foreach(line IN LISTS reaching)
    get_filename_component(short ${library} NAME)
    string(APPEND faults "  ${short} needs${line}\n")
  endforeach()
  string(REGEX MATCHALL "U " refs "${undefined}")
  list(LENGTH refs n)
  if(n EQUAL 0)
    message(FATAL_ERROR "nm -u listed no undefined symbol at all in ${library}: the check read nothing")
  endif()
  math(EXPR references "${references} + ${n}")
endforeach()

if(faults)
  message(FATAL_ERROR "${NAME} reaches what is built on it:\n${faults}")
endif()
message("${NAME}: ${scanned} files, ${references} outside symbols; nothing of a layer above")
