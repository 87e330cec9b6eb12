# What a user gets: the documented batch report, the manual page, the one
# version, the installed files and the Debian package.
find_program(TARNO_PYTHON3 python3)
if(TARNO_PYTHON3)
  add_test(NAME release.report-schema
           COMMAND ${TARNO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/report_schema_test.py ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tarno>)
  set_tests_properties(release.report-schema PROPERTIES LABELS release TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()

# The manual page: every option of --help in it and the other way round, its
# version, and groff's rendering without warnings.
foreach(check options version render)
  add_test(NAME release.manual-${check}
           COMMAND ${TARNO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/manual_test.py ${check} ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/tarno.1 $<TARGET_FILE:tarno>)
  set_tests_properties(release.manual-${check} PROPERTIES LABELS release TIMEOUT 60 SKIP_RETURN_CODE 77)
endforeach()

# Install and package from this build folder; both build in it, so one at a time.
add_test(NAME release.install
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME release.deb
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(release.install release.deb PROPERTIES
  LABELS release TIMEOUT 240 SKIP_RETURN_CODE 77 RESOURCE_LOCK tarno-build-folder)

# The README's picture of the screen and its worked CI example.
find_program(TARNO_TMUX_FOR_CAPTURE tmux)
if(TARNO_TMUX_FOR_CAPTURE)
  add_test(NAME release.screen-capture
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screen_capture_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tarno>)
  set_tests_properties(release.screen-capture PROPERTIES LABELS release TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()
add_test(NAME release.readme-ci-example
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readme_example_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tarno>)
set_tests_properties(release.readme-ci-example PROPERTIES LABELS release TIMEOUT 120 SKIP_RETURN_CODE 77)
# The timed mode's worked example: the tick counter and what its run prints.
add_test(NAME release.readme-timed-example
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readme_example_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tarno> timed)
set_tests_properties(release.readme-timed-example PROPERTIES LABELS release TIMEOUT 120 SKIP_RETURN_CODE 77)
# The README's commands for building a program with SDCC, sdas8051 and as31.
add_test(NAME release.toolchain-commands
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/toolchain_test.sh $<TARGET_FILE:tarno>)
set_tests_properties(release.toolchain-commands PROPERTIES LABELS release TIMEOUT 120 SKIP_RETURN_CODE 77)
