# The folders' includes follow the link lines of the libraries.
add_test(NAME layering.includes COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_includes.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(layering.includes PROPERTIES LABELS unit)
