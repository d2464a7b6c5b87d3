# Compares the names a shared library exports (nm -D --defined-only) with the
# lists kept in the tree, one name a line ("#" starts a comment). LIST holds
# the library's interface; EXTRA, when given, the few names exported beyond
# it, each with its reason in a comment on its own line. A name the library
# exports that neither list holds is an internal function leaking out (or a
# new interface function whose line was forgotten); a listed name the
# library lacks is an interface function gone; a name on both lists, or a
# name on EXTRA without its reason, is an error in the lists.
#
# A library built with call aliases (see pontal_call_aliases in
# cmake/Pontal.cmake) also exports ALIAS_PREFIX<name> (default __wrap_) for
# each of its functions. Aliases are never listed: one counts as listed when
# its function is exported, and with ALIASES=ON a listed function that lacks
# its alias is reported.
#
# After a deliberate change, refresh LIST with
#   cmake -DLIBRARY=<built library> -DLIST=<list> [-DEXTRA=<list>] -DUPDATE=ON -P tests/export/exports.cmake
# which drops the names gone and adds the new ones at LIST's end (to be
# moved to their group by hand).
include(${CMAKE_CURRENT_LIST_DIR}/exported.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/names.cmake)

read_names("${LIST}" listed listed_bare)
set(extra)
set(extra_bare)
if(EXTRA)
  read_names("${EXTRA}" extra extra_bare)
endif()

# Aliases stand beside their functions: checked against them, then left out.
if(NOT ALIAS_PREFIX)
  set(ALIAS_PREFIX __wrap_)
endif()
set(aliases)
set(plain)
string(LENGTH "${ALIAS_PREFIX}" prefix_length)
foreach(name IN LISTS exported)
  string(FIND "${name}" "${ALIAS_PREFIX}" at)
  if(at EQUAL 0)
    string(SUBSTRING "${name}" ${prefix_length} -1 base)
    list(APPEND aliases ${base})
  else()
    list(APPEND plain ${name})
  endif()
endforeach()
set(exported ${plain})

if(UPDATE)
  set(fresh ${exported})
  list(REMOVE_ITEM fresh ${listed} ${extra})
  file(STRINGS "${LIST}" raw)
  set(text "")
  foreach(line IN LISTS raw)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)")
      list(FIND exported ${CMAKE_MATCH_1} at)
      if(at EQUAL -1)
        continue()
      endif()
    endif()
    string(APPEND text "${line}\n")
  endforeach()
  foreach(name IN LISTS fresh)
    string(APPEND text "${name}\n")
  endforeach()
  file(WRITE "${LIST}" "${text}")
  list(LENGTH fresh count)
  message(STATUS "${LIST}: ${count} names added")
  return()
endif()

set(problems)
# report(<list variable> <text>): one problem naming the list's names.
macro(report names text)
  if(${names})
    list(JOIN ${names} " " joined)
    list(APPEND problems "${text}: ${joined}")
  endif()
endmacro()

set(unlisted ${exported})
if(listed OR extra)
  list(REMOVE_ITEM unlisted ${listed} ${extra})
endif()
report(unlisted "Exported but on neither list")
set(missing ${listed} ${extra})
if(exported)
  list(REMOVE_ITEM missing ${exported})
endif()
report(missing "Listed but not exported")
set(both)
foreach(name IN LISTS extra)
  list(FIND listed ${name} at)
  if(NOT at EQUAL -1)
    list(APPEND both ${name})
  endif()
endforeach()
report(both "On both ${LIST} and ${EXTRA}")
report(extra_bare "On ${EXTRA} without a reason")
set(stray ${aliases})
if(stray AND exported)
  list(REMOVE_ITEM stray ${exported})
endif()
report(stray "Aliases of no exported name")
if(ALIASES)
  set(unaliased ${exported})
  if(aliases)
    list(REMOVE_ITEM unaliased ${aliases})
  endif()
  report(unaliased "Exported without the alias ${ALIAS_PREFIX}<name>")
endif()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${LIBRARY} does not export what the lists hold.\n${text}")
endif()
list(LENGTH exported count)
message(STATUS "${LIBRARY} exports the ${count} listed names")
