# Module numbers: the MMMM of "Runtime error NNN at MMMM:LLLL.", the number
# of the source file that made the failing call. Sysops may have written the
# numbers down, so a number never changes and is never given again; a new
# source file takes a new number.
#
#   module_numbers(<table> NAMESPACE <ns> TARGETS <target>...
#                  NUMBERS <source> <number> [<source> <number>]...)
#
# Writes <table>.h into the current binary directory: the array
# <ns>::modules of rt::Module, one entry per source, named by its path from
# the project root. Configuring fails when a .cpp source of the targets has
# no number, when a number is given to a file that is not one of their
# sources, or when a number is not four hexadecimal digits (0x0001 to
# 0xFFFF) or is used twice, here or in any other table of the project.
function(module_numbers table)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAMESPACE" "TARGETS;NUMBERS")
  set(where "${CMAKE_CURRENT_LIST_FILE}")
  list(LENGTH arg_NUMBERS length)
  math(EXPR odd "${length} % 2")
  if(NOT arg_NAMESPACE OR NOT arg_TARGETS OR length EQUAL 0 OR odd)
    message(FATAL_ERROR "${where}: module_numbers(${table}) needs NAMESPACE, TARGETS and "
                        "NUMBERS as pairs of a source and its number")
  endif()

  set(sources)
  foreach(target IN LISTS arg_TARGETS)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source IN LISTS target_sources)
      if(source MATCHES "\\.cpp$")
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()

  get_property(taken GLOBAL PROPERTY bbs_module_numbers)
  file(RELATIVE_PATH directory ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(numbered)
  set(entries "")
  math(EXPR last "${length} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET arg_NUMBERS ${i} source)
    list(GET arg_NUMBERS ${j} number)
    if(NOT number MATCHES "^0x[0-9A-F][0-9A-F][0-9A-F][0-9A-F]$" OR number STREQUAL "0x0000")
      message(FATAL_ERROR "${where}: the module number of ${source} must be 0x0001 to 0xFFFF "
                          "in upper-case hexadecimal, not '${number}'")
    endif()
    if(NOT source IN_LIST sources)
      message(FATAL_ERROR "${where}: ${source} has a module number but is no source of "
                          "${arg_TARGETS}")
    endif()
    if(source IN_LIST numbered)
      message(FATAL_ERROR "${where}: ${source} is numbered twice")
    endif()
    foreach(entry IN LISTS taken)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 other_number)
      list(GET entry 1 other_file)
      if(other_number STREQUAL number)
        message(FATAL_ERROR "${where}: module number ${number} of ${directory}/${source} is "
                            "already the number of ${other_file}")
      endif()
    endforeach()
    list(APPEND numbered ${source})
    list(APPEND taken "${number}=${directory}/${source}")
    string(APPEND entries "    {${number}, \"${directory}/${source}\"},\n")
  endforeach()

  foreach(source IN LISTS sources)
    if(NOT source IN_LIST numbered)
      message(FATAL_ERROR "${where}: ${source} has no module number; give it the next free "
                          "one in module_numbers(${table})")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY bbs_module_numbers ${taken})

  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${table}.h @ONLY CONTENT
"// Made by module_numbers() from ${directory}/CMakeLists.txt: change the numbers there.
#pragma once

#include \"rt/modulenumbers.h\"

namespace ${arg_NAMESPACE} {

inline constexpr rt::Module modules[] = {
${entries}};

}  // namespace ${arg_NAMESPACE}
")
endfunction()
