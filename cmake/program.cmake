# A program of this project: its steps as the library <name>_steps, which
# the program, the tests and the fuzz targets link; the executable <name>,
# whose main holds the run and hands each step what it reads and writes,
# with its check (--check, on the check library);
# and the module numbers of its sources (module_numbers, whose header
# <name>_modules.h main includes).
#
#   bbs_program(<name> STEPS <source>... PROGRAM <source>...
#               NUMBERS <source> <number> [<source> <number>]...)
function(bbs_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "STEPS;PROGRAM;NUMBERS")
  add_library(${name}_steps STATIC ${arg_STEPS})
  target_include_directories(${name}_steps PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_steps PUBLIC runtime)

  add_executable(${name} ${arg_PROGRAM})
  target_link_libraries(${name} PRIVATE ${name}_steps check)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})

  module_numbers(${name}_modules NAMESPACE ${name} TARGETS ${name} ${name}_steps
                 NUMBERS ${arg_NUMBERS})
endfunction()
