# Build settings shared by every target of the tree.
#
# Sources are taken by folder: a file added to a folder is built without
# touching any CMakeLists, so parallel work on different folders never meets
# in the build files.

set(PONTAL_ROOT ${CMAKE_SOURCE_DIR})

add_library(pontal_flags INTERFACE)
target_include_directories(pontal_flags INTERFACE ${PONTAL_ROOT})
target_compile_options(pontal_flags INTERFACE -Wall -Wextra)
if(PONTAL_WERROR)
  target_compile_options(pontal_flags INTERFACE -Werror)
endif()
if(PONTAL_SANITIZE)
  target_compile_options(pontal_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pontal_flags INTERFACE -fsanitize=address,undefined)
endif()

if(PONTAL_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the driver.
  target_compile_options(pontal_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pontal_flags INTERFACE -fsanitize=address,undefined)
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
