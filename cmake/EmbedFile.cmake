# Turns one file into a C++ source holding its bytes, run at build time:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DHEADER=<include> -P EmbedFile.cmake
# The source defines `const unsigned char <SYMBOL>[]` and `const std::size_t <SYMBOL>Size`,
# declared in HEADER inside namespace plimbo::embedded.
foreach(var INPUT OUTPUT SYMBOL HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedFile.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
# Sixteen bytes a line keeps the generated file readable in an editor.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${name}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace plimbo::embedded {\n\n"
  "const unsigned char ${SYMBOL}[] PLIMBO_ASSETS = {\n${bytes}};\n"
  "const std::size_t ${SYMBOL}Size = sizeof(${SYMBOL});\n\n"
  "}  // namespace plimbo::embedded\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
