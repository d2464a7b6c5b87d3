# What `cmake --install` puts in place, for programs built outside the tree:
# the two shared libraries (versioned), the RPC runtime's and the container
# classes' static libraries, each library's public headers under an include
# folder of its own (include/<library>/<folder>/<header>, so a program writes
# the same #include lines as the tree does), a CMake package
# (find_package(pontal313) gives pontal313::pontal313, pontal313::platform,
# pontal313::dcerpc and pontal313::zt) and pkg-config files of the same names.
include(CMakePackageConfigHelpers)

set(PONTAL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pontal313)
set_target_properties(pontal313_platform PROPERTIES EXPORT_NAME platform)
set(installed pontal313 pontal313_platform)
foreach(lib dcerpc zt)
  if(TARGET ${lib})
    list(APPEND installed ${lib})
  endif()
endforeach()
install(TARGETS ${installed} EXPORT pontal313Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT pontal313Targets NAMESPACE pontal313:: DESTINATION ${PONTAL_CMAKE_DIR})

# Public headers: the top folder of each library, and the RPC runtime's
# marshalling folder, which stubs written for an interface include (the
# server's context store declares its calls with it); the other folders
# below hold internals, and so do the headers named here: the runtime's
# own start-up, debug switches, memory, locks, timers, clock, random
# numbers, configuration, thread events and per-thread context, the
# version-1.5 and location-broker internals and the marshalling
# interpreters' shared parts. No installed header includes them. Each
# folder goes to its library's include folder (<folder>:<library>).
set(PONTAL_PRIVATE_HEADERS
  rpc/cominit.h rpc/comthctx.h rpc/dce_event.h rpc/dce_pthread_int.h rpc/lbint.h rpc/rpc15int.h
  rpc/rpcclock.h rpc/rpcconfig.h rpc/rpcdbg.h rpc/rpcmem.h rpc/rpcmutex.h rpc/rpcrandom.h rpc/rpctimer.h
  rpc/ndr/ndrint.h)
set(PONTAL_HEADER_FOLDERS
  pontal:pontal313 platform:pontal313_platform rpc:pontal313_dcerpc rpc/ndr:pontal313_dcerpc zt:pontal313_zt)
foreach(pair ${PONTAL_HEADER_FOLDERS})
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 folder)
  list(GET parts 1 library)
  file(GLOB headers RELATIVE ${PONTAL_ROOT} ${PONTAL_ROOT}/${folder}/*.h)
  list(REMOVE_ITEM headers ${PONTAL_PRIVATE_HEADERS})
  list(TRANSFORM headers PREPEND ${PONTAL_ROOT}/)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${library}/${folder})
endforeach()

# The container classes' static objects must be linked as an object file
# (see zt/CMakeLists.txt): installed beside the libraries, named by the
# package files.
set(PONTAL_ZT_STATICS ${CMAKE_INSTALL_LIBDIR}/pontal313/ztstatics.o)
if(TARGET zt)
  install(FILES $<TARGET_OBJECTS:zt_statics> DESTINATION ${CMAKE_INSTALL_LIBDIR}/pontal313 RENAME ztstatics.o)
endif()

configure_package_config_file(${PONTAL_ROOT}/cmake/pontal313Config.cmake.in
  ${PROJECT_BINARY_DIR}/pontal313Config.cmake
  INSTALL_DESTINATION ${PONTAL_CMAKE_DIR} PATH_VARS PONTAL_ZT_STATICS)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pontal313ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pontal313Config.cmake ${PROJECT_BINARY_DIR}/pontal313ConfigVersion.cmake
  DESTINATION ${PONTAL_CMAKE_DIR})

# The pkg-config files find their prefix from where they lie, so an install
# moved elsewhere (or made with --prefix) still works.
file(RELATIVE_PATH PONTAL_PC_UP ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PONTAL_PC_UP "${PONTAL_PC_UP}")
foreach(pc pontal313 pontal313_platform pontal313_dcerpc pontal313_zt)
  configure_file(${PONTAL_ROOT}/cmake/pkgconfig/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The reference (docs/) and its complete example program, the consumer the
# tests build and run (tests/consumer: a window with an edit, a default
# button and a list of several choices, built in C and C++ through the
# package or pkg-config), so that a program can be written from the install.
install(DIRECTORY ${PONTAL_ROOT}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PONTAL_ROOT}/tests/consumer/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/example USE_SOURCE_PERMISSIONS)
