# The banner tests run quorvel on a pseudo-terminal. openpty: in libutil
# before glibc 2.34, an empty stub after.
if(NOT WIN32)
  list(APPEND quorvel_test_libraries util)
endif()
