# For tests run as cmake -P scripts: trellisor_require_tool(PROGRAM [REAL_HOST])
# stops with an error naming a missing program (the README's test command
# installs every program in scripts/test-tools.txt). With REAL_HOST and
# TRELLISOR_SKIP_REAL_HOSTS=1 in the environment, it prints "SKIP:" and sets
# TRELLISOR_TOOL_SKIPPED in the caller, which then returns.
function(trellisor_require_tool program)
  set(TRELLISOR_TOOL_SKIPPED FALSE PARENT_SCOPE)
  list(FIND ARGN REAL_HOST real_host)
  if(real_host GREATER -1 AND "$ENV{TRELLISOR_SKIP_REAL_HOSTS}" STREQUAL "1")
    message("SKIP: a real-host test, skipped on purpose (TRELLISOR_SKIP_REAL_HOSTS=1)")
    set(TRELLISOR_TOOL_SKIPPED TRUE PARENT_SCOPE)
    return()
  endif()
  if(IS_ABSOLUTE "${program}")
    if(NOT EXISTS "${program}")
      message(FATAL_ERROR "missing: ${program} (install it with scripts/install-deps.sh --tests)")
    endif()
  else()
    find_program(found_${program} ${program})
    if(NOT found_${program})
      message(FATAL_ERROR "missing: ${program} (install it with scripts/install-deps.sh --tests)")
    endif()
  endif()
endfunction()
