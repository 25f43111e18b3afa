# Helper of the fault tests: a launcher that closes or fills standard
# output, types on a terminal or leaves SIGXFSZ to its default (the fault
# library and the plain limits are the test support's). POSIX only; on
# Windows the suite has no tests.
if(WIN32)
  return()
endif()
add_executable(limitrun ${CMAKE_CURRENT_LIST_DIR}/limitrun.cpp)

set(reliability_test_dependencies quorvel pellucid limitrun)
set(reliability_test_definitions LIMITRUN_EXE="$<TARGET_FILE:limitrun>")
