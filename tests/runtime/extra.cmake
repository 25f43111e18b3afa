# Programs that the runtime tests start as child processes.
add_executable(runtime_child ${CMAKE_CURRENT_LIST_DIR}/runtime_child.cpp)
target_link_libraries(runtime_child PRIVATE runtime)
list(APPEND runtime_test_definitions RUNTIME_CHILD_EXE="${test_path_prefix}$<TARGET_FILE:runtime_child>")
list(APPEND runtime_test_dependencies runtime_child)

# The console tests run this one on a pseudo-terminal and on a pipe.
add_executable(console_child ${CMAKE_CURRENT_LIST_DIR}/console_child.cpp)
target_link_libraries(console_child PRIVATE runtime)
list(APPEND runtime_test_definitions CONSOLE_CHILD_EXE="${test_path_prefix}$<TARGET_FILE:console_child>")
list(APPEND runtime_test_dependencies console_child)
# openpty: in libutil before glibc 2.34, an empty stub after.
if(NOT WIN32)
  list(APPEND runtime_test_libraries util)
endif()
list(APPEND runtime_test_libraries runtime_internal)
