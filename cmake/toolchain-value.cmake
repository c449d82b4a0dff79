# Prints the value the Windows toolchain file gives a variable, for what the
# set-up builds without CMake:
#   cmake -DNAME=CMAKE_C_FLAGS_INIT -P cmake/toolchain-value.cmake
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${${NAME}}")
