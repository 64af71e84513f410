# The page: zedrax's command line compiled to WebAssembly (zedrax-core.js and
# zedrax-core.wasm), web/'s page around it and the examples bundled into one
# script, all in ${CMAKE_BINARY_DIR}/web, ready to serve as static files.
set(ZEDRAX_WEB_DIR ${CMAKE_BINARY_DIR}/web)

add_executable(zedrax_web programs/web_entry.cpp)
target_link_libraries(zedrax_web PRIVATE zedrax_command_line)
set_target_properties(zedrax_web PROPERTIES OUTPUT_NAME zedrax-core SUFFIX .js
                                            RUNTIME_OUTPUT_DIRECTORY ${ZEDRAX_WEB_DIR})
# A module that the page and Node load alike (createZedraxCore() resolves to
# it), whose files the script reaches through FS, its memory growing as a
# design needs.
target_link_options(zedrax_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createZedraxCore -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_malloc,_free)

# The page's own files, copied as they are, and the examples as one script.
file(GLOB ZEDRAX_WEB_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
file(GLOB ZEDRAX_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.PLD)
set(ZEDRAX_WEB_COPIES)
foreach(file ${ZEDRAX_WEB_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${ZEDRAX_WEB_DIR}/${name} DEPENDS ${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${ZEDRAX_WEB_DIR}/${name})
  list(APPEND ZEDRAX_WEB_COPIES ${ZEDRAX_WEB_DIR}/${name})
endforeach()
add_custom_command(OUTPUT ${ZEDRAX_WEB_DIR}/examples.js
                   DEPENDS ${ZEDRAX_EXAMPLES} ${PROJECT_SOURCE_DIR}/cmake/web_examples.cmake
                   COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ZEDRAX_WEB_DIR}/examples.js -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
                           -P ${PROJECT_SOURCE_DIR}/cmake/web_examples.cmake)
add_custom_target(zedrax_web_page ALL DEPENDS ${ZEDRAX_WEB_COPIES} ${ZEDRAX_WEB_DIR}/examples.js)
add_dependencies(zedrax_web zedrax_web_page)

# The page's tests, run on the host: the module against a native zedrax on
# every example, and the page in headless Chromium. The native program it is
# held to is built as the module is, with CaDiCaL (the host's libcadical-dev)
# when the module has it and without it when not, by the host's compiler in
# native/ (the test Web.NativeProgram builds it, so it is never older than the
# module), unless ZEDRAX_NATIVE names one.
set(ZEDRAX_NATIVE "" CACHE FILEPATH "A native zedrax, built with CaDiCaL as the module is, for the web tests to compare with")
if(TARGET zedrax::cadical)
  set(native_cadical "")
else()
  set(native_cadical -DCADICAL_INCLUDE_DIR=OFF)
endif()
find_program(ZEDRAX_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZEDRAX_HOST_PYTHON python3)
enable_testing()
set(native ${ZEDRAX_NATIVE})
if(NOT native)
  include(ExternalProject)
  ExternalProject_Add(zedrax_native
    SOURCE_DIR ${PROJECT_SOURCE_DIR} BINARY_DIR ${CMAKE_BINARY_DIR}/native
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZEDRAX_TESTS=OFF ${native_cadical} -DZEDRAX_WERROR=${ZEDRAX_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zedrax --parallel 4
    INSTALL_COMMAND "" BUILD_ALWAYS ON EXCLUDE_FROM_ALL ON)
  set(native ${CMAKE_BINARY_DIR}/native/zedrax)
  add_test(NAME Web.NativeProgram COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target zedrax_native)
  set_tests_properties(Web.NativeProgram PROPERTIES FIXTURES_SETUP native_zedrax)
endif()
add_test(NAME Web.CoreGivesTheNativeBytes
         COMMAND ${ZEDRAX_HOST_PYTHON} ${PROJECT_SOURCE_DIR}/tests/web/core_matches_native.py
                 --web ${ZEDRAX_WEB_DIR} --native ${native})
add_test(NAME Web.PageInChromium
         COMMAND ${ZEDRAX_HOST_PYTHON} ${PROJECT_SOURCE_DIR}/tests/web/page_test.py
                 --web ${ZEDRAX_WEB_DIR} --native ${native} --screenshots ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(Web.CoreGivesTheNativeBytes Web.PageInChromium PROPERTIES
                     SKIP_RETURN_CODE 77 FIXTURES_REQUIRED native_zedrax)
