# Configures one small project per case with a module_numbers() table and
# checks that a sound table configures (and gives the header it should) and
# that every faulty one fails with its message.
#
#   cmake -DPROJECT_ROOT=<source tree> -DWORK=<scratch dir> -P modulenumbers_check.cmake
cmake_minimum_required(VERSION 3.25)

# Each case: a name, the expected message ("" for success), the body.
set(cases
  "sound" ""
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010 b.cpp 0x0011)"

  "unnumbered" "b.cpp has no module number"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010)"

  "twice in one table" "module number 0x0010 of sub/b.cpp is already the number of sub/a.cpp"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010 b.cpp 0x0010)"

  "twice across tables" "module number 0x0011 of sub/c.cpp is already the number of sub/b.cpp"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010 b.cpp 0x0011)
   module_numbers(u NAMESPACE q TARGETS c NUMBERS c.cpp 0x0011)"

  "numbered file not a source" "gone.cpp has a module number but is no source of a"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010 b.cpp 0x0011 gone.cpp 0x0012)"

  "one file numbered twice" "a.cpp is numbered twice"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010 b.cpp 0x0011 a.cpp 0x0012)"

  "lower-case digits" "must be 0x0001 to 0xFFFF in upper-case hexadecimal, not '0x001a'"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x001a b.cpp 0x0011)"

  "number zero" "not '0x0000'"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0000 b.cpp 0x0011)"

  "short number" "not '0x10'"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x10 b.cpp 0x0011)"

  "number without a file" "needs NAMESPACE, TARGETS and NUMBERS as pairs"
  "module_numbers(t NAMESPACE p TARGETS a NUMBERS a.cpp 0x0010 b.cpp)"
)

set(failed 0)
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} name)
  list(GET cases ${j} expected)
  list(GET cases ${k} body)
  string(MAKE_C_IDENTIFIER "${name}" dir)
  set(source ${WORK}/${dir}/source)
  file(REMOVE_RECURSE ${WORK}/${dir})
  # No languages: the targets only carry sources, so no compiler is needed.
  file(WRITE ${source}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(check NONE)\n"
       "include(${PROJECT_ROOT}/cmake/modulenumbers.cmake)\nadd_subdirectory(sub)\n")
  file(WRITE ${source}/sub/CMakeLists.txt
       "add_custom_target(a SOURCES a.cpp b.cpp x.h)\nadd_custom_target(c SOURCES c.cpp)\n${body}\n")
  foreach(file a.cpp b.cpp c.cpp x.h)
    file(WRITE ${source}/sub/${file} "")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${WORK}/${dir}/build
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  string(REGEX REPLACE "[ \t\r\n]+" " " errors "${errors}")
  if(expected STREQUAL "")
    set(header ${WORK}/${dir}/build/sub/t.h)
    if(NOT result EQUAL 0 OR NOT EXISTS ${header})
      message(SEND_ERROR "${name}: configuring failed: ${errors}")
      set(failed 1)
      continue()
    endif()
    file(READ ${header} text)
    string(FIND "${text}" "{0x0010, \"sub/a.cpp\"},\n    {0x0011, \"sub/b.cpp\"},\n}" at)
    string(FIND "${text}" "namespace p {" namespace)
    if(at EQUAL -1 OR namespace EQUAL -1)
      message(SEND_ERROR "${name}: the header is not the table:\n${text}")
      set(failed 1)
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${name}: configured, but should fail with \"${expected}\"")
    set(failed 1)
  else()
    string(FIND "${errors}" "${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: expected \"${expected}\" in: ${errors}")
      set(failed 1)
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "module_numbers() accepted or refused the wrong tables")
endif()
