# The viewer's tests run the built program.
list(APPEND bbsview_test_definitions BBSVIEW_EXE="$<TARGET_FILE:bbsview>")
# openpty, for the terminal cases: in libutil before glibc 2.34.
if(NOT WIN32)
  list(APPEND bbsview_test_libraries util)
endif()
