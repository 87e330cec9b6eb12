# End-to-end scenarios of the serial devices: the hardware link to a fake
# target board and the serial port on pseudo-terminals, in tmux at 80x25.
add_executable(serial_fake_target ${CMAKE_CURRENT_LIST_DIR}/fake_target.cpp)
find_program(TARNO_SERIAL_TMUX tmux)
if(TARNO_SERIAL_TMUX)
  foreach(scenario link-enabled link-run link-late link-bad-form link-sfr-window link-unplugged link-missing link-bad-rate serial-pty physical-run)
    add_test(NAME e2e.serial.${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/serial_e2e.sh ${scenario} $<TARGET_FILE:tarno>
                     $<TARGET_FILE:serial_fake_target>)
    set_tests_properties(e2e.serial.${scenario} PROPERTIES LABELS e2e TIMEOUT 600)
  endforeach()
endif()
