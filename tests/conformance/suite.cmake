# Conformance against ucsim's s51: generated programs, SDCC-compiled C
# programs and directed flag cases, each run in TARNO's batch mode and in s51
# and compared register by register and byte by byte. Also the external
# instruction-set test bench, whose serial output is checked whole.

set(TARNO_CONFORMANCE_PROGRAMS 3000 CACHE STRING "Generated programs compared with s51 by ctest")
set(TARNO_CONFORMANCE_BATCH 250 CACHE STRING "Generated programs per s51 session (one ctest test each)")
set(TARNO_CONFORMANCE_SEED 20261222 CACHE STRING "Base seed of the generated conformance programs")

set(conformance_dir ${CMAKE_CURRENT_LIST_DIR})
set(conformance_work ${CMAKE_CURRENT_BINARY_DIR}/conformance)

add_library(conformance_support STATIC
  ${conformance_dir}/code_builder.cpp
  ${conformance_dir}/comparison.cpp
  ${conformance_dir}/flat_json.cpp
  ${conformance_dir}/hex_text.cpp
  ${conformance_dir}/program_files.cpp
  ${conformance_dir}/program_generator.cpp
  ${conformance_dir}/s51_session.cpp
  ${conformance_dir}/snapshot_compare.cpp
  ${conformance_dir}/subprocess.cpp
  ${conformance_dir}/tarno_batch.cpp)
target_include_directories(conformance_support PUBLIC ${conformance_dir})

add_executable(conformance_gen ${conformance_dir}/generate_main.cpp)
target_link_libraries(conformance_gen PRIVATE conformance_support)
add_executable(conformance_check ${conformance_dir}/check_main.cpp)
target_link_libraries(conformance_check PRIVATE conformance_support)
# The comparisons drive the built tarno; make sure `cmake --build` gives one.
add_dependencies(conformance_check tarno)

add_test(NAME conformance.generator_covers_every_opcode
  COMMAND conformance_gen --seed ${TARNO_CONFORMANCE_SEED} --count 500 --check-coverage)
set_tests_properties(conformance.generator_covers_every_opcode PROPERTIES LABELS conformance)

math(EXPR batches "(${TARNO_CONFORMANCE_PROGRAMS} + ${TARNO_CONFORMANCE_BATCH} - 1) / ${TARNO_CONFORMANCE_BATCH}")
math(EXPR last_batch "${batches} - 1")
foreach(batch RANGE ${last_batch})
  math(EXPR first "${batch} * ${TARNO_CONFORMANCE_BATCH}")
  math(EXPR left "${TARNO_CONFORMANCE_PROGRAMS} - ${first}")
  set(count ${TARNO_CONFORMANCE_BATCH})
  if(left LESS count)
    set(count ${left})
  endif()
  set(work ${conformance_work}/random-${batch})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME conformance.random.${batch}
    COMMAND conformance_check random --tarno $<TARGET_FILE:tarno> --work ${work}
            --seed ${TARNO_CONFORMANCE_SEED} --first ${first} --count ${count})
  set_tests_properties(conformance.random.${batch} PROPERTIES LABELS conformance TIMEOUT 600)
endforeach()

# The C programs and the assembled flag cases are built when the tests run,
# with the SDCC tools, into the build tree.
file(MAKE_DIRECTORY ${conformance_work}/programs ${conformance_work}/directed)
add_test(NAME conformance.sdcc_programs
  COMMAND sh ${conformance_dir}/build_and_compare.sh sdcc ${conformance_dir}/programs
          ${conformance_work}/programs $<TARGET_FILE:conformance_check> $<TARGET_FILE:tarno>)
add_test(NAME conformance.directed_flags
  COMMAND sh ${conformance_dir}/build_and_compare.sh asm ${conformance_dir}/directed
          ${conformance_work}/directed $<TARGET_FILE:conformance_check> $<TARGET_FILE:tarno>)
set_tests_properties(conformance.sdcc_programs conformance.directed_flags PROPERTIES
  LABELS conformance SKIP_RETURN_CODE 77 TIMEOUT 600)

# light52's test bench prints a letter per test and "?" after a failure.
# With P2 = FF its MOVX [Ri] tests reach FFxx instead of 00xx and fail; the
# derivation of the expected text is in tests/conformance/README.md.
add_test(NAME conformance.external.cpu_test_p2zero
  COMMAND conformance_check serial --tarno $<TARGET_FILE:tarno>
          --expect "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\r\\nPASS\\r\\n\\x04"
          ${TARNO_SHARED_DIR}/conformance/cpu_test_p2zero.hex)
add_test(NAME conformance.external.cpu_test
  COMMAND conformance_check serial --tarno $<TARGET_FILE:tarno>
          --expect "TO BE DERIVED"
          ${TARNO_SHARED_DIR}/conformance/cpu_test.hex)
set_tests_properties(conformance.external.cpu_test_p2zero conformance.external.cpu_test PROPERTIES
  LABELS "external;conformance" SKIP_RETURN_CODE 77 TIMEOUT 120)
