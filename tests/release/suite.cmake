# What a user gets: the documented batch report, the manual page, the one
# version, the installed files and the Debian package.
find_program(TARNO_PYTHON3 python3)
if(TARNO_PYTHON3)
  add_test(NAME release.report-schema
           COMMAND ${TARNO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/report_schema_test.py ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tarno>)
  set_tests_properties(release.report-schema PROPERTIES LABELS release TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()
