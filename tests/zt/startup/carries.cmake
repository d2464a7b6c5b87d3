# Fails unless the program PROGRAM carries the container classes' static
# objects (the object ztStaticObjects): a program that links the library
# only as an archive member nothing refers to would silently lack them.
execute_process(COMMAND nm -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${PROGRAM}")
endif()
string(REGEX MATCH "[0-9a-f]+ [BbDd] ztStaticObjects\n" found "${symbols}")
if(NOT found)
  message(FATAL_ERROR "${PROGRAM} does not carry ztStaticObjects")
endif()
message(STATUS "${PROGRAM} carries the container classes' static objects")
