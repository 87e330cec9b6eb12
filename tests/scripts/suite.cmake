# The scripts around the build: the package sets of `make run` and `make
# check`, what each target builds, the pair chooser's arguments, and the
# soak run's rounds, report and load.
foreach(scenario install-deps-run install-deps-check install-deps-usage make-run make-check choose-pairs-usage
        soak-usage soak-failures soak-signal)
  add_test(NAME scripts.${scenario}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scripts_test.sh ${scenario} ${CMAKE_SOURCE_DIR})
  set_tests_properties(scripts.${scenario} PROPERTIES LABELS scripts TIMEOUT 60)
endforeach()

# The committed pairs must be what the chooser gives for the committed corpus
# with this build's opcode table (it needs sdcc, and skips without it).
add_test(NAME scripts.pairs-current
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pairs_current_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tarno>)
# The chooser traces every corpus program one instruction at a time: minutes on
# a loaded machine, where the test must wait for it rather than fail.
set_tests_properties(scripts.pairs-current PROPERTIES LABELS scripts TIMEOUT 900 SKIP_RETURN_CODE 77)
