# What `cmake --install` (make install, make deb) puts where: the program,
# its manual page, and the documentation folder with the examples.
include(GNUInstallDirs)

# The manual page with the project's version and release date; gzipped, as
# Debian ships manual pages and man reads them.
configure_file(${CMAKE_SOURCE_DIR}/docs/tarno.1.in ${CMAKE_BINARY_DIR}/tarno.1 @ONLY)
find_program(TARNO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/tarno.1.gz
  COMMAND ${TARNO_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/tarno.1 > ${CMAKE_BINARY_DIR}/tarno.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/tarno.1
  VERBATIM)
# The package is Debian's own (native: no Debian revision), so its
# changelog.gz is in Debian's format; it points at CHANGELOG.md beside it.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${TARNO_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(tarno_documents ALL DEPENDS ${CMAKE_BINARY_DIR}/tarno.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS tarno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/tarno.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md CHANGELOG.md docs/report.schema.json packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples by name: a user who builds one where it stands (as the README
# shows) leaves SDCC's listings, maps and HEX files beside it, and those are
# not ours to ship. A file added to examples/ goes on this list as well; the
# install test holds the list to the files git keeps there.
set(TARNO_EXAMPLE_FILES
  clobber.asm clobber.hex count.asm count.hex greeting.asm greeting.hex hello.asm hello.hex
  c_demo/demo.c
  tick_counter/build.sh tick_counter/tick_counter.c tick_counter/tick_counter.hex
  timer_serial/build.sh timer_serial/timer_serial.c timer_serial/timer_serial.hex)
foreach(example ${TARNO_EXAMPLE_FILES})
  get_filename_component(folder ${example} DIRECTORY)
  install(FILES examples/${example} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/${folder})
endforeach()

# make deb: a Debian package of the above under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarno)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TARNO maintainers <maintainers@users.noreply.c-seed-50f1dd72.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen simulator and debugger for 8051/8052 programs")
# CPack makes the synopsis line of the summary and indents these lines, an
# empty one standing for a new paragraph.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TARNO shows a whole simulated 8051/8052 on one 80x25 terminal screen:
the disassembly around the program counter, the registers, internal RAM
and a message window that is also the simulated serial terminal. It
single-steps, animates and runs Intel HEX and Motorola S-record programs
with breakpoints and a traceback, and edits every memory and register.

A batch mode runs programs without the screen for scripts and
continuous integration: the program's serial output, a report in text
or JSON, a wall-clock limit, and the program's own verdict as the exit
status.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The ncursesw runtime and the C++ runtime, as dpkg-shlibdeps reads them off
# the binary; nothing of the tests' tools.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# dpkg-deb's own layout: directories 0755, files 0644, the program 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
