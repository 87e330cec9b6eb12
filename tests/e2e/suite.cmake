# End-to-end scenarios of the real program in tmux at 80x25.
find_program(TARNO_TMUX tmux)
if(TARNO_TMUX)
  foreach(scenario banner status overlay load help terminate-no terminate-yes long-name help-version c-locale-frames small-terminal utf8-name alt-enter)
    add_test(NAME e2e.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.${scenario} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
  foreach(scenario load-field-border load-field-replace load-long-path)
    add_test(NAME e2e.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/load_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.${scenario} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
  foreach(scenario go-echo send-escape zoom paste breakpoint watchpoint animate traceback keys-after-stop esc-ahead resize-silent wait-asleep)
    add_test(NAME e2e.run.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.run.${scenario} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
  foreach(scenario pace)
    add_test(NAME e2e.animation.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/animation_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.animation.${scenario} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
  foreach(scenario step-back back-to-breakpoint who-wrote)
    add_test(NAME e2e.history.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/history_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.history.${scenario} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
else()
  message(STATUS "tmux not found: the end-to-end tests are not registered")
endif()

# The code, register and memory windows and the editors with the bundled example.
if(TARNO_TMUX)
  foreach(scenario example-windows step-program memory-window change-register edit-program edit-internal)
    add_test(NAME e2e.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/views_e2e.sh ${scenario} $<TARGET_FILE:tarno> ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.${scenario} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
endif()
