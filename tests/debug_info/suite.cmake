# The run loop's handlers as a debugger finds them in an -O2 -g build: the
# loop's file compiled once more, so, into an object of its own (with GCC's
# options for it, as the Release build has them). Not in a sanitizer build,
# whose compiler would take most of an hour over the loop at -O2.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TARNO_SANITIZE)
  add_library(run_loop_debug_info OBJECT ${CMAKE_SOURCE_DIR}/src/cpu/run_loop.cpp)
  target_include_directories(run_loop_debug_info PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(run_loop_debug_info PRIVATE -O2 -g
    -fno-tree-slp-vectorize -fno-if-conversion -fno-if-conversion2)
  add_test(NAME debug-info.handler-labels
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/handler_labels_test.sh $<TARGET_OBJECTS:run_loop_debug_info>)
  set_tests_properties(debug-info.handler-labels PROPERTIES LABELS debug-info TIMEOUT 900)
endif()
