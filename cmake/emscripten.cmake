# Builds the engine for WebAssembly with Debian's emscripten (packages emscripten and
# node-acorn):
#   cmake -S . -B build-wasm --toolchain cmake/emscripten.cmake
# which is the same as `emcmake cmake -S . -B build-wasm`. The engine and the tools then run
# under node, and the web page's engine (src/wasm) is built and copied into web/engine/.
# GoogleTest and Google Benchmark are not available for this target: the unit tests and the
# micro benchmarks stay off, and the WebAssembly engine is checked from the Linux build instead
# (tests/web).
find_program(OSTREL_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${OSTREL_EM_CONFIG} EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE OSTREL_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
include(${OSTREL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
