# Writes OUTPUT, a script that sets globalThis.zedraxExamples to the design
# files in the folder EXAMPLES, each as its name and its bytes (a string of characters 0-255),
# so that the page offers them without reading any file.
set(script "// The bundled example designs, byte for byte.\nglobalThis.zedraxExamples = [\n")
file(GLOB designs ${EXAMPLES}/*.PLD)
foreach(file ${designs})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND script "  {name: \"${name}\", bytes: \"${escaped}\"},\n")
endforeach()
string(APPEND script "];\n")
file(WRITE ${OUTPUT} "${script}")
