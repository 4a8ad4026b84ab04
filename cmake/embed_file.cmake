# Writes a C++ source file that holds the bytes of a file: cmake -DIN=file -DOUT=source.cpp
# -DFUNCTION=name -DHEADER=header.h -DNAMESPACE=ns -P embed_file.cmake. The function returns
# the bytes as a std::string_view.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${IN}" NAME)
file(WRITE "${OUT}.part"
     "// Generated at build time from ${name}: its bytes, built into the program.\n"
     "#include \"${HEADER}\"\n\n"
     "namespace ${NAMESPACE} {\n\n"
     "namespace {\n"
     "const unsigned char bytes[] = {\n    ${bytes}};\n"
     "}  // namespace\n\n"
     "std::string_view ${FUNCTION}() {\n"
     "  return {reinterpret_cast<const char*>(bytes), sizeof bytes};\n"
     "}\n\n"
     "}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUT}.part" "${OUT}")
