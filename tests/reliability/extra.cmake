# Helpers of the fault tests: a preload library that counts and fails the
# programs' I/O calls, and a launcher that lowers limits and stops hangs.
# Both are POSIX only; on Windows the suite has no tests.
if(WIN32)
  return()
endif()
add_library(faultshim SHARED ${CMAKE_CURRENT_LIST_DIR}/faultshim.cpp)
# The library sits under the programs' own sanitizer runtime, never beside one.
target_compile_options(faultshim PRIVATE -fno-sanitize=all -U_FORTIFY_SOURCE)
target_link_options(faultshim PRIVATE -fno-sanitize=all)
target_link_libraries(faultshim PRIVATE ${CMAKE_DL_LIBS})

add_executable(limitrun ${CMAKE_CURRENT_LIST_DIR}/limitrun.cpp)

set(reliability_test_dependencies quorvel pellucid faultshim limitrun)
set(reliability_test_definitions FAULTSHIM_SO="$<TARGET_FILE:faultshim>"
                                 LIMITRUN_EXE="$<TARGET_FILE:limitrun>")
