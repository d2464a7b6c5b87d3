# doc_example_page(<page> <variable>): where the page <page> of the
# reference lies seen from the example's folder (<folder>): ../../<page> in
# an install (share/doc/pontal313/example/<folder>), else
# ../../../docs/<page> in the source tree (tests/consumer/<folder>).
function(doc_example_page page variable)
  set(where ${CMAKE_CURRENT_SOURCE_DIR}/../../${page})
  if(NOT EXISTS ${where})
    set(where ${CMAKE_CURRENT_SOURCE_DIR}/../../../docs/${page})
  endif()
  set(${variable} ${where} PARENT_SCOPE)
endfunction()

# doc_example_code(<page> <heading> <language> <variable>): the program a
# page of docs/ holds in one section, as its reader would put it together:
# the code blocks fenced as <language> (```c, ```cpp) of the section from
# its "## <heading>" line to the next "## " heading, in order. Fails when
# the page has no such section or the section no such code. (Read by
# position, not as a list: C is full of semicolons.)
function(doc_example_code page heading language variable)
  file(READ ${page} text)
  string(FIND "${text}" "\n## ${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${page} has no section \"${heading}\"")
  endif()
  string(SUBSTRING "${text}" ${start} -1 section)
  string(SUBSTRING "${section}" 1 -1 section)
  string(FIND "${section}" "\n## " end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  set(fence "```${language}\n")
  string(LENGTH "${fence}" fence_length)
  set(code "")
  while(TRUE)
    string(FIND "${section}" "${fence}" open)
    if(open EQUAL -1)
      break()
    endif()
    math(EXPR from "${open} + ${fence_length}")
    string(SUBSTRING "${section}" ${from} -1 section)
    string(FIND "${section}" "```" close)
    string(SUBSTRING "${section}" 0 ${close} block)
    string(APPEND code "${block}\n")
    math(EXPR after "${close} + 3")
    string(SUBSTRING "${section}" ${after} -1 section)
  endwhile()
  if(code STREQUAL "")
    message(FATAL_ERROR "the section \"${heading}\" of ${page} holds no ${language} code")
  endif()
  set(${variable} "${code}" PARENT_SCOPE)
endfunction()

# doc_example_library(<package target> <pkg-config module> <variable>): what
# the program links, as CONSUMER_MODE says: the installed CMake package's
# target (package) or the pkg-config module's imported target (pkgconfig).
function(doc_example_library target module variable)
  if(CONSUMER_MODE STREQUAL "package")
    find_package(pontal313 1.0 REQUIRED)
    set(${variable} ${target} PARENT_SCOPE)
  elseif(CONSUMER_MODE STREQUAL "pkgconfig")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${module} REQUIRED IMPORTED_TARGET ${module})
    set(${variable} PkgConfig::${module} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "unknown CONSUMER_MODE ${CONSUMER_MODE}")
  endif()
endfunction()

# doc_example_program(<name> <page> <heading> <language> <library>): the
# program <name> of a page's section (doc_example_code), written to
# <name>.c or <name>.cpp and linked with <library>, warnings as errors.
function(doc_example_program name page heading language library)
  doc_example_code(${page} "${heading}" ${language} code)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.${language})
  file(CONFIGURE OUTPUT ${source} CONTENT "${code}" @ONLY)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -Wall -Wextra -pedantic -Werror)
  target_link_libraries(${name} PRIVATE ${library})
endfunction()
