# cmake -DSOURCE_DIR=src/ostrel -P check_layers.cmake: fails when a file of the engine includes
# a layer above its own. The layers, from the bottom up: a layer may include only its own
# folder and the folders before it in LAYERS. A file outside every layer folder fails too, so
# that a new folder is placed in the order before it is used.
#
# Every include is judged by the file it names: "ostrel/..." and <ostrel/...> from the
# source root, any other name from the including file's folder, and ".." resolved, so that
# "../protocol/X.h" or "ostrel/board/../protocol/X.h" is known for the protocol's.
set(LAYERS io board rules search protocol)

# The layer of `path` (relative to SOURCE_DIR, ".." allowed) in `out`; empty when it names no
# file of a layer folder (a standard header, the generated ostrel/Version.h).
function(layer_of path out)
    cmake_path(SET full NORMALIZE "${SOURCE_DIR}/${path}")
    cmake_path(IS_PREFIX SOURCE_DIR "${full}" NORMALIZE inside)
    set(${out} "" PARENT_SCOPE)
    if(NOT inside)
        return()
    endif()
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${full}")
    if(relative MATCHES "^([^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults 0)
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" layer "${file}")
    list(FIND LAYERS "${layer}" rank)
    if(rank EQUAL -1 OR NOT file MATCHES "/")
        message(SEND_ERROR "${file}: not in a layer folder (${LAYERS})")
        math(EXPR faults "${faults} + 1")
        continue()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" name
                             "${line}")
        if(name MATCHES "^ostrel/(.*)")
            layer_of("${CMAKE_MATCH_1}" used)
        elseif(line MATCHES "\"")
            layer_of("${folder}/${name}" used)
        else()
            set(used "")
        endif()
        if(used STREQUAL "")
            continue()
        endif()
        list(FIND LAYERS "${used}" usedRank)
        if(usedRank EQUAL -1 OR usedRank GREATER rank)
            message(SEND_ERROR "${file} (${layer}) includes ${used}, a layer above it: ${line}")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()
list(LENGTH files count)
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} fault(s) against the layers in ${count} files")
endif()
message(STATUS "${count} files, every include within its layer or below")
