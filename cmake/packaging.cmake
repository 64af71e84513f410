# Install layout and packages.
# Linux: the programs under bin/; the manual pages, gzipped, under
# share/man/man1/; under share/doc/zedrax/ the README, the language guide
# (docs/), the examples with their Makefile, the licence as the Debian copyright
# file and the changelog, gzipped; the Vim syntax under share/vim/vimfiles/, the
# bash completion under share/bash-completion/completions/, the VS Code
# extension under share/zedrax/vscode/. cpack makes a Debian package and a tar
# archive of these.
# Windows: one folder (the programs, the README, the guide, the examples, the
# licence, the changelog and the editor files) in a zip.

set(ZEDRAX_CONTACT "Zedrax developers <zedrax@zedrax.org>")

# The copyright file in Debian's machine-readable format, its licence text and
# holder taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE ZEDRAX_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" ZEDRAX_COPYRIGHT "${ZEDRAX_LICENSE}")
set(ZEDRAX_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${ZEDRAX_LICENSE}" "Permission" ZEDRAX_LICENSE_START)
string(SUBSTRING "${ZEDRAX_LICENSE}" ${ZEDRAX_LICENSE_START} -1 ZEDRAX_LICENSE_TEXT)
string(STRIP "${ZEDRAX_LICENSE_TEXT}" ZEDRAX_LICENSE_TEXT)
# Every line indented by one blank, an empty line written as " .".
string(REPLACE "\n" "\n " ZEDRAX_LICENSE_TEXT " ${ZEDRAX_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" ZEDRAX_LICENSE_TEXT "${ZEDRAX_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

if(WIN32)
  set(ZEDRAX_BIN_DIR .)
  set(ZEDRAX_DOC_DIR .)
  install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION . RENAME LICENSE.txt)
  install(FILES changelog DESTINATION . RENAME changelog.txt)
  install(DIRECTORY editors/vim editors/vscode DESTINATION editors)
else()
  include(GNUInstallDirs)
  set(ZEDRAX_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(ZEDRAX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zedrax)

  # Manual pages and the changelog are installed compressed, without name or
  # time stamp in the gzip header, so that two builds give the same bytes.
  find_program(ZEDRAX_GZIP gzip REQUIRED)
  file(GLOB ZEDRAX_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.1)
  set(ZEDRAX_GZIPPED)
  foreach(file ${ZEDRAX_MAN_PAGES} ${PROJECT_SOURCE_DIR}/changelog)
    get_filename_component(name ${file} NAME)
    set(gzipped ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
    add_custom_command(OUTPUT ${gzipped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gzipped
      COMMAND ${ZEDRAX_GZIP} -n9 -c ${file} > ${gzipped}
      DEPENDS ${file} VERBATIM)
    list(APPEND ZEDRAX_GZIPPED ${gzipped})
  endforeach()
  add_custom_target(zedrax_gzipped ALL DEPENDS ${ZEDRAX_GZIPPED})
  list(FILTER ZEDRAX_GZIPPED INCLUDE REGEX "\\.1\\.gz$")
  install(FILES ${ZEDRAX_GZIPPED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/gzipped/changelog.gz ${PROJECT_BINARY_DIR}/copyright
          DESTINATION ${ZEDRAX_DOC_DIR})

  install(FILES editors/vim/syntax/zedrax.vim DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vim/vimfiles/syntax)
  install(FILES editors/vim/ftdetect/zedrax.vim DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vim/vimfiles/ftdetect)
  install(FILES completion/zedrax DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
  install(DIRECTORY editors/vscode DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zedrax)
endif()

install(TARGETS zedrax40 zedrax84 zedrax RUNTIME DESTINATION ${ZEDRAX_BIN_DIR})
# A stripped install (cpack, or cmake --install --strip) also drops the
# compilers' .comment notes, as Debian's own packages do.
if(NOT WIN32 AND CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program zedrax40 zedrax84 zedrax)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZEDRAX_BIN_DIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()
install(FILES README.md DESTINATION ${ZEDRAX_DOC_DIR})
# The guide keeps its place beside examples/, so that the links between the
# README, the guide and the examples hold in the installed copy too.
install(FILES docs/language.md DESTINATION ${ZEDRAX_DOC_DIR}/docs)
# The example designs, their session answers, their Makefile and expected
# outputs; not the listings and JEDEC files that runs leave beside them.
file(GLOB ZEDRAX_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.PLD ${PROJECT_SOURCE_DIR}/examples/*.answers)
install(FILES ${ZEDRAX_EXAMPLES} examples/Makefile DESTINATION ${ZEDRAX_DOC_DIR}/examples)
install(DIRECTORY examples/expected DESTINATION ${ZEDRAX_DOC_DIR}/examples)
file(GLOB ZEDRAX_VERILOG_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/verilog/*.v)
install(FILES ${ZEDRAX_VERILOG_EXAMPLES} DESTINATION ${ZEDRAX_DOC_DIR}/examples/verilog)

set(CPACK_PACKAGE_NAME zedrax)
set(CPACK_PACKAGE_VENDOR "The Zedrax developers")
set(CPACK_PACKAGE_CONTACT "${ZEDRAX_CONTACT}")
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
  foreach(check pages run links makefile completion editors package)
    add_test(NAME install_${check}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${check})
    set_tests_properties(install_${check} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "ZEDRAX_HARDENED=${ZEDRAX_HARDENED}")
  endforeach()
endif()
