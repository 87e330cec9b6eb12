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
