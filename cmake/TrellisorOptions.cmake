# Compiler settings applied per target. The engine's numbers are fixed to the
# bit: multiply-adds are never contracted, floating point keeps IEEE
# semantics, and nothing that ships is tuned to the build machine's processor
# (faster instruction sets are chosen at run time).
function(trellisor_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -ffp-contract=off -fno-strict-aliasing)
  if(TRELLISOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${TRELLISOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${TRELLISOR_SANITIZE})
  endif()
endfunction()

# A module a host loads (the VST 2 plug-in, the LV2 DSP and UI modules):
# named OUTPUT_NAME.so in DIRECTORY, exporting only what the version script
# EXPORTS lists, and linked with every symbol resolved.
function(trellisor_plugin_module target)
  cmake_parse_arguments(M "" "OUTPUT_NAME;DIRECTORY;EXPORTS" "" ${ARGN})
  trellisor_options(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${M_OUTPUT_NAME}" LIBRARY_OUTPUT_DIRECTORY "${M_DIRECTORY}")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${M_EXPORTS}" "-Wl,--no-undefined" "-Wl,-z,defs")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${M_EXPORTS}")
endfunction()
