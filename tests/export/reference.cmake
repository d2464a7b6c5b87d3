# Fails when the reference names an interface name that no installed header
# declares: a program written from the reference could not use it, so the
# page names something that does not exist (or the header that should
# declare it is missing).
#
# ROOT the folder the headers are included from; FOLDERS the header folders
# whose every header is installed, PRIVATE the headers of those folders that
# are not (as in #include lines: rpc/rpcmem.h); PAGES the pages to read
# (Markdown files, or patterns such as docs/*.md); EXCEPT the list of names
# the reference may write although no header declares them, one a line,
# each with its reason in a comment on the same line (name  # reason). An
# exception that is declared after all, or that no page writes any more, is
# reported too, so the list stays short.
#
# What is read: every inline code span (`...`) of the pages; fenced code
# blocks are left out (the example programs among them are compiled by the
# consumer checks). A span names an interface name when it starts with an
# identifier of one of the libraries' families (below) that is the whole
# span or is followed by its arguments or template arguments:
# `rpc_binding_free`, `ZTSet(buckets)`, `dce_error_inq_text(status, text,
# &st)`. Not names: file names and paths (`rpc/rpcsts.h`), patterns and
# fragments (`UI_EV_*`, `lb_$`, `_join`, `zttools_<NAME>()`), settings and
# commands (`PLATFORM_SCREEN=headless`, `make all`), anything outside the
# families (resource keys, other environment variables, CMake words), and
# the RPC runtime's internals, which its convention writes with two
# underscores (`rpc__...`): the reference names those only to say they are
# internal.
#
# A name counts as declared when it stands in the code of an installed
# header, comments and string literals left out: a function, variable,
# type, macro, field, member or enumerator there.

cmake_minimum_required(VERSION 3.20)

# The families: the toolkit; the platform layer's own extensions; the RPC
# runtime (with its threads, exceptions, UUIDs, version-1.5 names and base
# types); the container classes.
set(families
  "^UI[A-Z_]" "^Array_" "^PONTAL_"
  "^plat_" "^PLAT_" "^PLATFORM_"
  "^(rpc|rrpc|nca|uuid|dce|exc|ndr|idl|lb|socket|pfm)_" "^(RPC|DCE|EXC|NDR|IDL)_"
  "^(unsigned|signed)(8|16|32|64|_)" "^boolean"
  "^(ZT|zt)")

foreach(variable ROOT FOLDERS PAGES EXCEPT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "reference.cmake needs ${variable}")
  endif()
endforeach()

# Every identifier in the code of the installed headers.
set(headers)
foreach(folder IN LISTS FOLDERS)
  file(GLOB found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h")
  list(APPEND headers ${found})
endforeach()
if(PRIVATE AND headers)
  list(REMOVE_ITEM headers ${PRIVATE})
endif()
if(NOT headers)
  message(FATAL_ERROR "no installed header under ${ROOT} (${FOLDERS})")
endif()
set(declared)
foreach(header IN LISTS headers)
  file(READ "${ROOT}/${header}" text)
  # Whichever starts first: a line comment, a block comment, a string or a
  # character literal, so that "//" in a string or "/*" in a line comment
  # opens nothing.
  string(REGEX REPLACE "//[^\n]*|/\\*[^*]*\\*+([^/*][^*]*\\*+)*/|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'"
    " " code "${text}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_$]*" tokens "${code}")
  list(APPEND declared ${tokens})
endforeach()
list(REMOVE_DUPLICATES declared)

# The exceptions, and those of them whose line gives no reason.
include(${CMAKE_CURRENT_LIST_DIR}/names.cmake)
read_names("${EXCEPT}" excepted bare)

# The interface names of each page, as "<page>: <name>".
file(GLOB pages LIST_DIRECTORIES false ${PAGES})
if(NOT pages)
  message(FATAL_ERROR "no page in ${PAGES}")
endif()
set(undeclared)
set(written)
set(count 0)
foreach(page IN LISTS pages)
  file(READ "${page}" text)
  # Fenced code blocks out: from a line starting with ``` to the next.
  set(prose "")
  while(TRUE)
    string(FIND "${text}" "\n```" open)
    if(open EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${open} before)
    string(APPEND prose "${before}\n")
    math(EXPR from "${open} + 4")
    string(SUBSTRING "${text}" ${from} -1 text)
    string(FIND "${text}" "\n```" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "${page}: a code block without its end")
    endif()
    math(EXPR from "${close} + 4")
    string(SUBSTRING "${text}" ${from} -1 text)
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(text "")
    else()
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
  endwhile()
  string(APPEND prose "${text}")
  string(REGEX MATCHALL "`[^`]+`" spans "${prose}")
  file(RELATIVE_PATH shown "${ROOT}" "${page}")
  foreach(span IN LISTS spans)
    string(REGEX REPLACE "[\n ]+" " " span "${span}")
    if(NOT span MATCHES "^`([A-Za-z_][A-Za-z0-9_$]*)( ?\\(.*|<.*)?`$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    if(name MATCHES "^_|[_$]$|^rpc__")
      continue()
    endif()
    set(member FALSE)
    foreach(family IN LISTS families)
      if(name MATCHES "${family}")
        set(member TRUE)
        break()
      endif()
    endforeach()
    if(NOT member)
      continue()
    endif()
    math(EXPR count "${count} + 1")
    list(APPEND written ${name})
    list(FIND declared ${name} at)
    if(at EQUAL -1)
      list(FIND excepted ${name} at)
      if(at EQUAL -1)
        list(APPEND undeclared "${shown}: ${name}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES undeclared)

# An exception the reference no longer needs goes from the list.
set(needless)
foreach(name IN LISTS excepted)
  list(FIND declared ${name} at)
  if(NOT at EQUAL -1)
    list(APPEND needless "${name} (declared)")
    continue()
  endif()
  list(FIND written ${name} at)
  if(at EQUAL -1)
    list(APPEND needless "${name} (not written)")
  endif()
endforeach()

# report(<list variable> <what they are>): one problem, with its count, then
# one entry a line.
set(problems)
macro(report entries what)
  if(${entries})
    list(LENGTH ${entries} entry_count)
    list(JOIN ${entries} "\n  " joined)
    list(APPEND problems "${what} (${entry_count}):\n  ${joined}")
  endif()
endmacro()
report(undeclared "Named but declared in no installed header")
report(bare "Excepted without a reason in ${EXCEPT}")
report(needless "Excepted but not needed in ${EXCEPT}")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "The reference names what the installed headers do not hold.\n${text}")
endif()
list(LENGTH headers header_count)
list(LENGTH pages page_count)
message(STATUS "${page_count} pages write ${count} interface names, each declared in one of ${header_count} installed headers or excepted")
