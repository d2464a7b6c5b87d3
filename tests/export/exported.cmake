# Included by the export checks: sets `exported` to the sorted names that
# LIBRARY exports (nm -D --defined-only, through NM when given), leaving out
# the version node and the section bounds the linker adds to every library.
if(NOT NM)
  set(NM nm)
endif()
execute_process(COMMAND ${NM} -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(exported)
foreach(line IN LISTS lines)
  # "<address> <type> <name>[@@<version>]"; type A is the version node
  # itself, and the linker adds the section bounds to every library.
  if(line MATCHES "^[0-9a-f]+ ([A-Za-z]) ([^@ ]+)")
    set(type ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(NOT type STREQUAL "A" AND NOT name MATCHES "^(_edata|_end|__bss_start)$")
      list(APPEND exported ${name})
    endif()
  endif()
endforeach()
list(SORT exported)
list(REMOVE_DUPLICATES exported)
