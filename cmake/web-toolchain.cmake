# The WebAssembly build with Debian's emscripten (the `web` preset). emscripten's JavaScript
# tools need Debian's node modules (node-acorn) on NODE_PATH when linking; programs run at build
# time (the font generator) run under node, whose version rejects the option emcmake would add.
set(KOVARN_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "emscripten's folder")
set(KOVARN_NODE_MODULES "/usr/share/nodejs" CACHE PATH "The folder of Debian's node modules")
find_program(KOVARN_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KOVARN_NODE};--no-experimental-fetch"
    CACHE STRING "Runs the build's programs under node")
include("${KOVARN_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${KOVARN_NODE_MODULES}")
