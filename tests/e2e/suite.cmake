# End-to-end scenarios of the real program in tmux at 80x25. Their time
# limits, and the driver's for each wait, are safety nets long enough for a
# machine whose every core is busy (scripts/soak-tests.sh).
find_program(TARNO_TMUX tmux)
if(TARNO_TMUX)
  foreach(scenario banner status overlay load help terminate-no terminate-yes long-name refused-options timed-option help-version c-locale-frames small-terminal utf8-name alt-enter)
    add_test(NAME e2e.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
  foreach(scenario load-field-border load-field-replace load-long-path)
    add_test(NAME e2e.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/load_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
  foreach(scenario go-echo send-escape zoom paste breakpoint breakpoint-zero watchpoint animate traceback keys-after-stop esc-ahead resize-silent wait-asleep step-over-waits)
    add_test(NAME e2e.run.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.run.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
  foreach(scenario pace)
    add_test(NAME e2e.animation.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/animation_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.animation.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
  foreach(scenario step-back back-to-breakpoint who-wrote who-wrote-messages keys-again)
    add_test(NAME e2e.history.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/history_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.history.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
else()
  message(STATUS "tmux not found: the end-to-end tests are not registered")
endif()

# The code, register and memory windows and the editors with the bundled example.
if(TARNO_TMUX)
  foreach(scenario example-windows step-program memory-window change-register edit-program edit-internal)
    add_test(NAME e2e.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/views_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
endif()

# A C program built with sdcc --debug: names in the code window and the prompts.
if(TARNO_TMUX)
  foreach(scenario code-window-names names-before-numbers)
    add_test(NAME e2e.symbols.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/symbols_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.symbols.${scenario} PROPERTIES LABELS e2e TIMEOUT 600 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# A C program of two files: the library's code, the second module's bits, a .cdb of another build.
if(TARNO_TMUX)
  foreach(scenario library-code other-build)
    add_test(NAME e2e.c-modules.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/c_modules_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.c-modules.${scenario} PROPERTIES LABELS e2e TIMEOUT 60 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# The same kind of program stepped by line, over and out, in the code window's C modes.
if(TARNO_TMUX)
  foreach(scenario source-modes variable step-over-out)
    add_test(NAME e2e.c-source.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/c_source_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.c-source.${scenario} PROPERTIES LABELS e2e TIMEOUT 600 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# E on a C program of two files: scopes, statics, bit fields, stack locals, whole values, expressions.
if(TARNO_TMUX)
  foreach(scenario whole-value scopes stack-locals expressions)
    add_test(NAME e2e.c-values.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/c_values_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.c-values.${scenario} PROPERTIES LABELS e2e TIMEOUT 60 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# Timed mode with the SDCC tick counter, its watchpoint and F4 (skipped without sdcc).
if(TARNO_TMUX)
  foreach(scenario tick-batch tick-screen watch-screen)
    add_test(NAME e2e.timed.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/timed_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.timed.${scenario} PROPERTIES LABELS e2e TIMEOUT 600 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# The README's walk-through, key for key.
if(TARNO_TMUX)
  add_test(NAME e2e.walk-through
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/walkthrough_e2e.sh $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.walk-through PROPERTIES LABELS e2e TIMEOUT 60)
endif()

# The README's worked example of expressions on examples/c_demo, line for line.
if(TARNO_TMUX)
  add_test(NAME e2e.readme-expressions
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readme_expressions_e2e.sh $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.readme-expressions PROPERTIES LABELS e2e TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
