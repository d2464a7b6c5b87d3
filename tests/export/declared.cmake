# Fails when a shared library exports a name that none of its installed
# headers declares: a program could not call it, so it is either an
# interface function whose declaration is missing or an internal one that
# should not be exported.
#
# LIBRARY the built library, NM the nm to read it with; ROOT the folder the
# headers are included from and FOLDER the library's header folder below
# it, whose every header is installed (or HEADERS, the headers to include,
# as in #include lines: pontal/uilist.h); CC the C compiler; WORK a folder
# for the program written here. Aliases (ALIAS_PREFIX<name>, default
# __wrap_) stand for their functions and are left out.
#
# The check writes a C program that includes every header and takes the
# address of every exported name, and compiles it: each name the compiler
# calls undeclared is reported.
include(${CMAKE_CURRENT_LIST_DIR}/exported.cmake)
if(NOT ALIAS_PREFIX)
  set(ALIAS_PREFIX __wrap_)
endif()

if(FOLDER)
  file(GLOB HEADERS RELATIVE "${ROOT}" "${ROOT}/${FOLDER}/*.h")
endif()
set(source "/* Written by tests/export/declared.cmake. */\n")
foreach(header IN LISTS HEADERS)
  string(APPEND source "#include \"${header}\"\n")
endforeach()
string(APPEND source "void pontal_declared_names(void);\nvoid pontal_declared_names(void) {\n")
set(count 0)
foreach(name IN LISTS exported)
  string(FIND "${name}" "${ALIAS_PREFIX}" at)
  if(NOT at EQUAL 0)
    string(APPEND source "  (void)&${name};\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
string(APPEND source "}\n")
get_filename_component(stem "${LIBRARY}" NAME_WE)
set(program "${WORK}/${stem}_declared.c")
file(WRITE "${program}" "${source}")

# Warnings are the header checks' business; only what is undeclared counts.
# Every error is reported (clang and gcc name the limit differently).
# LC_ALL=C keeps the compiler's quotes plain for the pattern below.
execute_process(COMMAND ${CC} --version OUTPUT_VARIABLE version ERROR_QUIET)
if(version MATCHES "clang")
  set(no_limit -ferror-limit=0)
else()
  set(no_limit -fmax-errors=0)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
  ${CC} -std=c99 -fsyntax-only -w ${no_limit} "-I${ROOT}" "${program}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # gcc: 'name' undeclared; clang: use of undeclared identifier 'name'.
  string(REGEX MATCHALL "'[A-Za-z_][A-Za-z0-9_]*' undeclared|undeclared identifier '[A-Za-z_][A-Za-z0-9_]*'"
    found "${output}")
  set(undeclared)
  foreach(match IN LISTS found)
    string(REGEX MATCH "'([A-Za-z0-9_]+)'" quoted "${match}")
    list(APPEND undeclared ${CMAKE_MATCH_1})
  endforeach()
  if(undeclared)
    list(REMOVE_DUPLICATES undeclared)
    list(LENGTH undeclared missing)
    list(JOIN undeclared " " joined)
    message(FATAL_ERROR "${LIBRARY} exports ${missing} names no installed header declares: ${joined}")
  endif()
  message(FATAL_ERROR "The headers of ${LIBRARY} do not compile as one C program (${program}):\n${output}")
endif()
message(STATUS "${LIBRARY}: the installed headers declare all ${count} exported names")
