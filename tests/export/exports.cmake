# Compares the names a shared library exports (nm -D --defined-only) with the
# list kept in the tree, one name a line. A name the library exports that the
# list lacks is an internal function leaking out (or a new interface function
# whose line was forgotten); a listed name the library lacks is an interface
# function gone. After a deliberate change, refresh the list with
#   cmake -DLIBRARY=<built library> -DLIST=<list> -DUPDATE=ON -P tests/export/exports.cmake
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

if(UPDATE)
  list(JOIN exported "\n" text)
  file(WRITE "${LIST}" "${text}\n")
  list(LENGTH exported count)
  message(STATUS "${LIST}: ${count} names")
  return()
endif()

file(STRINGS "${LIST}" listed)
list(SORT listed)
set(unlisted ${exported})
list(REMOVE_ITEM unlisted ${listed})
set(missing ${listed})
list(REMOVE_ITEM missing ${exported})
if(unlisted OR missing)
  list(JOIN unlisted " " unlisted_text)
  list(JOIN missing " " missing_text)
  message(FATAL_ERROR "${LIBRARY} does not export what ${LIST} lists.\n"
    "Exported but not listed: ${unlisted_text}\n"
    "Listed but not exported: ${missing_text}")
endif()
list(LENGTH exported count)
message(STATUS "${LIBRARY} exports the ${count} listed names")
