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

# The page's tests, run on the host: the module against a native zedrax
# (ZEDRAX_NATIVE) on every example, and the page in headless Chromium. The
# module has no CaDiCaL, which no WebAssembly build of it exists for, so its
# zedrax vectors proves less: the native program it is held to is built
# without it too (cmake -S . -B build-web-native -DCADICAL_INCLUDE_DIR=OFF).
set(ZEDRAX_NATIVE ${PROJECT_SOURCE_DIR}/build-web-native/zedrax CACHE FILEPATH
    "The native zedrax, built without CaDiCaL, that the web tests compare with")
find_program(ZEDRAX_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZEDRAX_HOST_PYTHON python3)
enable_testing()
add_test(NAME Web.CoreGivesTheNativeBytes
         COMMAND ${ZEDRAX_HOST_PYTHON} ${PROJECT_SOURCE_DIR}/tests/web/core_matches_native.py
                 --web ${ZEDRAX_WEB_DIR} --native ${ZEDRAX_NATIVE})
set_tests_properties(Web.CoreGivesTheNativeBytes PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Web.PageInChromium
         COMMAND ${ZEDRAX_HOST_PYTHON} ${PROJECT_SOURCE_DIR}/tests/web/page_test.py
                 --web ${ZEDRAX_WEB_DIR} --native ${ZEDRAX_NATIVE} --screenshots ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(Web.PageInChromium PROPERTIES SKIP_RETURN_CODE 77)
