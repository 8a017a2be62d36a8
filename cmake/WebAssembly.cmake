# The settings of a WebAssembly build (emcmake, or the toolchain file cmake/emscripten.cmake).

set(BUILD_TESTING OFF CACHE BOOL "The tests need GoogleTest, which emscripten lacks here")
set(OSTREL_BENCHMARKS OFF CACHE BOOL "Google Benchmark is not available for emscripten")

# The drivers catch the engine's exceptions and answer them: emscripten only catches them when
# every object is built for it. WebAssembly's own exception handling costs nothing until a
# throw, where emscripten's older JavaScript kind slows every call that may unwind.
add_compile_options(-fwasm-exceptions)
# The engine and the tools run under node, which compiles their module at once: node's own
# fetch, which emscripten would use otherwise, cannot read a file name. The web page's engine
# sets this back.
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0)

# Emscripten's last link step runs its JavaScript optimiser under node, which needs the acorn
# parser; Debian ships it in its own node module folder, which a node not from Debian does not
# search.
if(EXISTS /usr/share/nodejs/acorn)
    set(OSTREL_NODE_PATH /usr/share/nodejs)
    if(DEFINED ENV{NODE_PATH})
        string(APPEND OSTREL_NODE_PATH ":$ENV{NODE_PATH}")
    endif()
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${OSTREL_NODE_PATH})
endif()
