# Install layout and packages. Linux: the programs under bin/, the manual pages
# under share/man/man1/, the README, the language guide (docs/) and the examples
# under share/doc/zedrax/; cpack makes a Debian package and a tar archive.
# Windows: one folder (the programs, the README, the guide, the examples) in a zip.

if(WIN32)
  set(ZEDRAX_BIN_DIR .)
  set(ZEDRAX_DOC_DIR .)
else()
  include(GNUInstallDirs)
  set(ZEDRAX_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(ZEDRAX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zedrax)
  file(GLOB ZEDRAX_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.1)
  install(FILES ${ZEDRAX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS zedrax40 zedrax84 zedrax RUNTIME DESTINATION ${ZEDRAX_BIN_DIR})
install(FILES README.md DESTINATION ${ZEDRAX_DOC_DIR})
# The guide keeps its place beside examples/, so that the links between the
# README, the guide and the examples hold in the installed copy too.
install(FILES docs/language.md DESTINATION ${ZEDRAX_DOC_DIR}/docs)
# The example designs, their session answers and expected outputs; not the
# listings and JEDEC files that runs leave beside them.
file(GLOB ZEDRAX_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.PLD ${PROJECT_SOURCE_DIR}/examples/*.answers)
install(FILES ${ZEDRAX_EXAMPLES} DESTINATION ${ZEDRAX_DOC_DIR}/examples)
install(DIRECTORY examples/expected DESTINATION ${ZEDRAX_DOC_DIR}/examples)

set(CPACK_PACKAGE_NAME zedrax)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_CONTACT "Zedrax maintainers <maintainers@users.noreply.c-seed-9475836f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assemblers for the 40-pin and 84-pin VQL logic devices")
set(CPACK_PACKAGE_DESCRIPTION "\
zedrax40 and zedrax84 compile a design file (header, pin list, Boolean
equations) into the fuse map of the 40-pin (57K09) or 84-pin (93K41) VQL
device, and print the design back, draw the pinout, plot every fuse and write
the JEDEC file a device programmer loads. zedrax does the same from the
command line, for shells, Makefiles and CI.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
include(CPack)

# What the install and the packages deliver, checked from this build tree.
if(ZEDRAX_TESTS AND NOT WIN32)
  foreach(check pages run package)
    add_test(NAME install_${check}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${check})
    set_tests_properties(install_${check} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endif()
