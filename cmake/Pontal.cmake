# Build settings shared by every target of the tree.
#
# Sources are taken by folder: a file added to a folder is built without
# touching any CMakeLists, so parallel work on different folders never meets
# in the build files.

# Paths start at the project's own folder, which is not the build's top
# folder when another project takes this one in with add_subdirectory.
set(PONTAL_ROOT ${PROJECT_SOURCE_DIR})

add_library(pontal_flags INTERFACE)
target_include_directories(pontal_flags INTERFACE ${PONTAL_ROOT})
target_compile_options(pontal_flags INTERFACE -Wall -Wextra)
if(PONTAL_WERROR)
  target_compile_options(pontal_flags INTERFACE -Werror)
endif()
# Test programs (PONTAL_TEST_PROGRAM set) of the optimised build take line
# tables only: a backtrace still names file and line, while full debug
# information for the test framework's templates costs a third of their
# compile time. They are optimised less than the libraries (-O1): they are
# thin drivers of the libraries' optimised code, the templates they
# instantiate are still optimised, and a test file compiles in three
# quarters of the time it takes at -O2. A Debug build keeps it all.
set(optimised_test $<AND:$<CONFIG:RelWithDebInfo>,$<BOOL:$<TARGET_PROPERTY:PONTAL_TEST_PROGRAM>>>)
target_compile_options(pontal_flags INTERFACE $<${optimised_test}:-g1> $<${optimised_test}:-O1>)
if(PONTAL_SANITIZE OR PONTAL_FUZZ)
  # AddressSanitizer and UndefinedBehaviorSanitizer. Optimised a little and
  # with line tables only: the reports still name file and line, while the
  # build compiles and links faster and the tests and fuzz targets run
  # several times faster than unoptimised code with full debug information.
  # Test programs (PONTAL_TEST_PROGRAM set) are left unoptimised: they are
  # thin drivers of the libraries, whose optimised code does the work, and
  # compile in half the time; the sanitizers check each access they make.
  target_compile_options(pontal_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    $<IF:$<BOOL:$<TARGET_PROPERTY:PONTAL_TEST_PROGRAM>>,-O0,-O1> -g1)
  target_link_options(pontal_flags INTERFACE -fsanitize=address,undefined)
  # Test programs link at a fixed address. Each test runs in a process of
  # its own, and a position-independent program of this size spends a fifth
  # of a short test's start applying its relocations (hundreds of thousands
  # with the sanitizers' tables), copying every page they touch.
  target_link_options(pontal_flags INTERFACE $<$<BOOL:$<TARGET_PROPERTY:PONTAL_TEST_PROGRAM>>:-no-pie>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # C programs link the C++ libraries: clang links the C++ half of the
    # sanitizer runtime only when asked.
    target_link_options(pontal_flags INTERFACE -fsanitize-link-c++-runtime)
    target_link_libraries(pontal_flags INTERFACE stdc++)
  endif()
endif()

if(PONTAL_TSAN)
  # ThreadSanitizer, which cannot share a build with AddressSanitizer.
  # Compiled as the other sanitizer build is: the libraries optimised a
  # little, the test programs not at all, line tables only.
  if(PONTAL_SANITIZE OR PONTAL_FUZZ)
    message(FATAL_ERROR "PONTAL_TSAN cannot be combined with PONTAL_SANITIZE or PONTAL_FUZZ")
  endif()
  target_compile_options(pontal_flags INTERFACE
    -fsanitize=thread -fno-omit-frame-pointer
    $<IF:$<BOOL:$<TARGET_PROPERTY:PONTAL_TEST_PROGRAM>>,-O0,-O1> -g1)
  target_link_options(pontal_flags INTERFACE -fsanitize=thread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_link_options(pontal_flags INTERFACE -fsanitize-link-c++-runtime)
    target_link_libraries(pontal_flags INTERFACE stdc++)
  endif()
endif()

if(PONTAL_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the
  # driver. Tests built in the same tree run the libraries with the coverage
  # counters unused, so one sanitizer build serves both; the test programs'
  # own code takes no counters (they would only slow its compiling).
  target_compile_options(pontal_flags INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:PONTAL_TEST_PROGRAM>>>:-fsanitize=fuzzer-no-link>)
endif()

# pontal_sources(<var> <dir>...): the .c and .cpp files of each folder (not recursive).
function(pontal_sources var)
  set(found)
  foreach(dir ${ARGN})
    file(GLOB files CONFIGURE_DEPENDS
      ${PONTAL_ROOT}/${dir}/*.cpp ${PONTAL_ROOT}/${dir}/*.c)
    list(APPEND found ${files})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# pontal_hidden(<target>): everything hidden unless marked for export.
function(pontal_hidden target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

include(GNUInstallDirs)

# pontal_shared(<target> <short name>): a shared library of the project. Its
# file name carries the version (libX.so.1.0.0, soname libX.so.1). Its own
# calls between its functions are bound inside it (-Bsymbolic-functions), so
# a program that happens to define a function of the same name as one of the
# library's exported functions cannot replace it under the library's feet.
# A version script exports the C names only, under a version node of the
# library's own: instances of standard-library templates the compiler marks
# visible stay inside. The exported names are kept in
# tests/export/<short name>.exports, which a test compares with the built
# library.
function(pontal_shared target short)
  string(TOUPPER "${target}_${PROJECT_VERSION_MAJOR}" node)
  set(script ${PROJECT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${script}
    CONTENT "${node} {\n  global: [A-Za-z]*; _[a-z]*; ${PONTAL_CALL_ALIAS_PREFIX}*;\n  local: *;\n};\n")
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions -Wl,--version-script=${script})
  set_property(GLOBAL APPEND PROPERTY PONTAL_SHARED_LIBRARIES "${target}:${short}")
endfunction()

# Calls from the toolkit into the platform library are calls between two
# shared libraries, which the dynamic linker resolves by name in load order:
# a program's own function named like a platform call (Sleep, SendMessageA)
# would take the toolkit's calls. So the platform library exports each of
# its functions twice, under its name and under an alias (__wrap_<name>),
# and the toolkit is linked with ld's --wrap for each name, which makes its
# references to <name> references to the alias. Programs keep calling the
# platform by the public names; nothing but the toolkit uses the aliases.
# The names are those of the platform's export list, which the export check
# keeps equal to what the library exports.
set(PONTAL_CALL_ALIAS_PREFIX __wrap_)

# pontal_list_link_input(<target> <list> <file> <pattern> <prefix>): writes
# <file>, <pattern> once per name of the export list <list> (@NAME@ standing
# for the name), and puts it on <target>'s link line as -Wl,<prefix><file>.
function(pontal_list_link_input target list file pattern prefix)
  file(STRINGS ${list} lines REGEX "^[A-Za-z_]")
  set(text "")
  foreach(entry IN LISTS lines)
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" NAME "${entry}")
    string(CONFIGURE "${pattern}\n" one @ONLY)
    string(APPEND text "${one}")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
  set_property(DIRECTORY ${PONTAL_ROOT} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  target_link_options(${target} PRIVATE -Wl,${prefix}${file})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()

# pontal_call_aliases(<target> <list>): the library also exports every
# function of its export list under its alias. A file of assignments only
# is taken by the linker as a script beside the default one.
function(pontal_call_aliases target list)
  pontal_list_link_input(${target} ${list} ${PROJECT_BINARY_DIR}/${target}.aliases.ld
    "${PONTAL_CALL_ALIAS_PREFIX}@NAME@ = @NAME@;" "")
  set_property(TARGET ${target} PROPERTY PONTAL_CALL_ALIASES ON)
endfunction()

# pontal_call_through_aliases(<target> <list>): the target's calls to the
# functions of another library's export list go to their aliases.
function(pontal_call_through_aliases target list)
  pontal_list_link_input(${target} ${list} ${PROJECT_BINARY_DIR}/${target}.wrap.rsp
    "--wrap=@NAME@" "@")
endfunction()
