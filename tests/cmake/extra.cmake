# module_numbers() must refuse a table that would make a report show 0000 or
# one number for two files: each case configures a small project.
add_test(NAME ModuleNumbers.RefusesBadTables
         COMMAND ${CMAKE_COMMAND} -DPROJECT_ROOT=${PROJECT_SOURCE_DIR}
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/modulenumbers
                 -P ${CMAKE_CURRENT_LIST_DIR}/modulenumbers_check.cmake)
