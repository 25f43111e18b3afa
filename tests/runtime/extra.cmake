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

# A window's characters are marked by one of three forms on x86-64 (AVX-512BW,
# AVX2, SSE2 alone), picked at run time from what the C library found, so a
# host runs only its own. The reading tests run again with the wider units
# hidden from the C library (its hwcaps tunable), which tests every form on
# any x86-64 host. Only the g++ build asks the C library: clang's asks the
# processor, and would run its own form again.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$"
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(units "Avx2:-AVX512BW" "Sse2:-AVX512BW,-AVX2")
    string(REPLACE ":" ";" units "${units}")
    list(GET units 0 form)
    list(GET units 1 hidden)
    add_test(NAME TextReadsMarkedBy${form}
             COMMAND runtime_tests "--gtest_filter=*TextRead*:*LineEnd*:*ReadInteger*")
    set_tests_properties(TextReadsMarkedBy${form} PROPERTIES ENVIRONMENT
                         "GLIBC_TUNABLES=glibc.cpu.hwcaps=${hidden};BBS_DOS_TOOLS_CONF=")
  endforeach()
endif()
