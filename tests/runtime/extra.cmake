# Programs that the runtime tests start as child processes.
add_executable(runtime_child ${CMAKE_CURRENT_LIST_DIR}/runtime_child.cpp)
target_link_libraries(runtime_child PRIVATE runtime)
list(APPEND runtime_test_definitions RUNTIME_CHILD_EXE="$<TARGET_FILE:runtime_child>")
list(APPEND runtime_test_dependencies runtime_child)
