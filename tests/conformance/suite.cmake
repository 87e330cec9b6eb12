# Conformance against ucsim's s51: generated programs, SDCC-compiled C
# programs and directed flag cases, each run in TARNO's batch mode and in s51
# and compared register by register and byte by byte. Also the external
# instruction-set test bench, whose serial output is checked whole.

set(TARNO_CONFORMANCE_PROGRAMS 5000 CACHE STRING "Generated programs compared with s51 by ctest")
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
  ${conformance_dir}/tarno_batch.cpp
  ${conformance_dir}/timed_comparison.cpp
  ${conformance_dir}/timed_directed.cpp
  ${conformance_dir}/timed_generator.cpp)
target_include_directories(conformance_support PUBLIC ${conformance_dir} ${PROJECT_SOURCE_DIR}/src)
# The generator reads the opcode facts of the core.
target_link_libraries(conformance_support PUBLIC tarno_cpu)

add_executable(conformance_gen ${conformance_dir}/generate_main.cpp)
target_link_libraries(conformance_gen PRIVATE conformance_support)
add_executable(conformance_check ${conformance_dir}/check_main.cpp)
target_link_libraries(conformance_check PRIVATE conformance_support)
# The comparisons drive the built tarno; make sure `cmake --build` gives one.
add_dependencies(conformance_check tarno)

add_test(NAME conformance.generator_covers_every_opcode
  COMMAND conformance_gen --seed ${TARNO_CONFORMANCE_SEED} --count 500 --check-coverage)
set_tests_properties(conformance.generator_covers_every_opcode PROPERTIES LABELS conformance)

# One test per batch of programs, each batch in one s51 session; the count
# is rounded up to whole batches. TARNO_CONFORMANCE_COUNT (programs per
# batch) and TARNO_CONFORMANCE_SEED in the environment change a run without
# reconfiguring, e.g. TARNO_CONFORMANCE_COUNT=2000 ctest -L conformance.
math(EXPR last_batch "(${TARNO_CONFORMANCE_PROGRAMS} + ${TARNO_CONFORMANCE_BATCH} - 1) / ${TARNO_CONFORMANCE_BATCH} - 1")
foreach(batch RANGE ${last_batch})
  set(work ${conformance_work}/random-${batch})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME conformance.random.${batch}
    COMMAND conformance_check random --tarno $<TARGET_FILE:tarno> --work ${work}
            --seed ${TARNO_CONFORMANCE_SEED} --batch ${batch} --count ${TARNO_CONFORMANCE_BATCH})
  set_tests_properties(conformance.random.${batch} PROPERTIES LABELS conformance SKIP_RETURN_CODE 77 TIMEOUT 1200)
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

# light52's test bench prints a series letter, a lower-case letter for each
# test that passes or "?" for one that fails, then CR LF; at the end "PASS" or
# "FAIL", CR LF, 04 and a jump to itself. Series V begins with the reserved
# opcode A5 at 2526, which light52 runs as a NOP and TARNO stops on by design:
# each program is run as published (it must stop on that A5 with the text so
# far) and with that byte made a NOP (it must then print the rest). With
# P2 = FF, cpu_test.hex's MOVX [Ri] tests (series P, tests c and d) reach
# FFxx instead of 00xx and print "?"; no other test uses MOVX [Ri].
set(light52_head "Aabcde\\r\\nBabcdefgh\\r\\nCabcdefghijklmnopq\\r\\nDabcd\\r\\nEabcdefghi\\r\\nFabcdefghi\\r\\nGabcde\\r\\nHabcdefg\\r\\nIabcdefg\\r\\nJabcdefg\\r\\nKab\\r\\nL0abcde1abcde2abcde3abcde\\r\\nM0abcde1abcde2abcde3abcde4abcde\\r\\nN0abcde1abcde2abcde3abcde4abcd5abcd6abcd\\r\\nOabcd\\r\\n")
set(light52_tail "Qab\\r\\nRabcde\\r\\nSab\\r\\nTab\\r\\nUa\\r\\nV")
set(light52_end "abc\\r\\n\\r\\n")
set(light52_p2zero "${light52_head}Pabcd\\r\\n${light52_tail}")
set(light52_p2ff "${light52_head}Pab??\\r\\n${light52_tail}")
foreach(variant p2zero p2ff)
  if(variant STREQUAL p2zero)
    set(program cpu_test_p2zero)
    set(verdict PASS)
  else()
    set(program cpu_test)
    set(verdict FAIL)
  endif()
  set(work ${conformance_work}/external-${program})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME conformance.external.${program}.as_published
    COMMAND conformance_check serial --tarno $<TARGET_FILE:tarno> --work ${work}
            --expect "${light52_${variant}}" --expect-stop undefined-opcode:2526
            ${TARNO_SHARED_DIR}/conformance/${program}.hex)
  add_test(NAME conformance.external.${program}
    COMMAND conformance_check serial --tarno $<TARGET_FILE:tarno> --work ${work} --patch 2526:A5:00
            --expect "${light52_${variant}}${light52_end}${verdict}\\r\\n\\x04" --expect-stop self-loop:25FE
            ${TARNO_SHARED_DIR}/conformance/${program}.hex)
  set_tests_properties(conformance.external.${program}.as_published conformance.external.${program} PROPERTIES
    LABELS "external;conformance" SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()

# Timed mode against s51 at the same clock: generated programs that run the
# timers and take interrupts, the directed cases held to the MCS-51 rules'
# figures, and the two SDCC examples. Every test skips (77) while tarno has
# no --timed. The longer run is the same as above:
# cmake -DTARNO_CONFORMANCE_TIMED_PROGRAMS=10000, or without reconfiguring
# TARNO_CONFORMANCE_TIMED_COUNT=5000 ctest -R conformance.timed (programs per batch).
add_test(NAME conformance.timed_generator_covers_every_feature
  COMMAND conformance_gen --timed --seed ${TARNO_CONFORMANCE_SEED} --count 300 --check-coverage)
set_tests_properties(conformance.timed_generator_covers_every_feature PROPERTIES LABELS conformance)
set(TARNO_CONFORMANCE_TIMED_PROGRAMS 300 CACHE STRING "Generated timed programs compared with s51 by ctest")
set(TARNO_CONFORMANCE_TIMED_BATCH 150 CACHE STRING "Generated timed programs per s51 session")
math(EXPR last_timed_batch "(${TARNO_CONFORMANCE_TIMED_PROGRAMS} + ${TARNO_CONFORMANCE_TIMED_BATCH} - 1) / ${TARNO_CONFORMANCE_TIMED_BATCH} - 1")
foreach(batch RANGE ${last_timed_batch})
  set(work ${conformance_work}/timed-${batch})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME conformance.timed.${batch}
    COMMAND conformance_check timed --tarno $<TARGET_FILE:tarno> --work ${work}
            --seed ${TARNO_CONFORMANCE_SEED} --batch ${batch} --count ${TARNO_CONFORMANCE_TIMED_BATCH})
  set_tests_properties(conformance.timed.${batch} PROPERTIES LABELS conformance SKIP_RETURN_CODE 77 TIMEOUT 1200)
endforeach()

file(GLOB timed_directed_cases ${conformance_dir}/directed_timed/*.asm)
file(MAKE_DIRECTORY ${conformance_work}/directed_timed)
add_test(NAME conformance.timed_directed
  COMMAND conformance_check timed-directed --tarno $<TARGET_FILE:tarno> --work ${conformance_work}/directed_timed
          ${timed_directed_cases})
set_tests_properties(conformance.timed_directed PROPERTIES LABELS conformance SKIP_RETURN_CODE 77 TIMEOUT 300)

# The SDCC examples, as committed (examples/*/build.sh rebuilds them): the
# same serial text as s51 and cycle counts as far apart as the known
# differences allow. s51 runs the serial program as an 8051 (-t 51): as an
# 8052 it sends at twice the rate Timer 1 gives.
# Each in a folder of its own: they may run at once.
file(MAKE_DIRECTORY ${conformance_work}/timed-real-serial ${conformance_work}/timed-real-ticks
  ${conformance_work}/timed-real-ticks-bare)
add_test(NAME conformance.timed_real.timer_serial
  COMMAND conformance_check timed-real --tarno $<TARGET_FILE:tarno> --work ${conformance_work}/timed-real-serial
          --cpu 51 --xtal 11059200 --ticks 100 --bit-cycles 96
          --expect "tick 20 line 1\\r\\ntick 40 line 2\\r\\ntick 60 line 3\\r\\ntick 80 line 4\\r\\ntick 100 line 5\\r\\n"
          ${PROJECT_SOURCE_DIR}/examples/timer_serial/timer_serial.hex)
add_test(NAME conformance.timed_real.tick_counter
  COMMAND conformance_check timed-real --tarno $<TARGET_FILE:tarno> --work ${conformance_work}/timed-real-ticks
          --cpu 8052 --xtal 11059200 --ticks 3
          ${PROJECT_SOURCE_DIR}/examples/tick_counter/tick_counter.hex)
# Nothing but the calls parts the tick counter's counts: s51 is short by
# exactly one cycle for each of the three.
add_test(NAME conformance.timed_real.tick_counter_apart_by_the_calls
  COMMAND conformance_check timed-real --tarno $<TARGET_FILE:tarno> --work ${conformance_work}/timed-real-ticks-bare
          --cpu 8052 --xtal 11059200 --ticks 3 --apart 3
          ${PROJECT_SOURCE_DIR}/examples/tick_counter/tick_counter.hex)
set_tests_properties(conformance.timed_real.timer_serial conformance.timed_real.tick_counter
  conformance.timed_real.tick_counter_apart_by_the_calls PROPERTIES
  LABELS conformance SKIP_RETURN_CODE 77 TIMEOUT 300)
