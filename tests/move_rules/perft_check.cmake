# Runs ostrel-perft at one depth from the initial position and compares its output with the
# known count: the last line is "total: N", and the twenty root lines add up to it.
#   cmake -DPERFT=path/to/ostrel-perft [-DOPTIONS=--full-rules] -DDEPTH=5 -DEXPECTED=4865351
#         -P perft_check.cmake
foreach(var PERFT DEPTH EXPECTED)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "perft_check.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND "${PERFT}" ${OPTIONS} "${DEPTH}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ostrel-perft ${DEPTH} ended with status ${status}: ${err}")
endif()

string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(POP_BACK lines last)
if(NOT last MATCHES "^total: ([0-9]+)$")
    message(FATAL_ERROR "last line is not \"total: N\": \"${last}\"")
endif()
set(total ${CMAKE_MATCH_1})
if(NOT total EQUAL EXPECTED)
    message(FATAL_ERROR "depth ${DEPTH}: total ${total}, expected ${EXPECTED}")
endif()

set(sum 0)
list(LENGTH lines count)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[a-h][1-8][a-h][1-8]: ([0-9]+)$")
        message(FATAL_ERROR "not a root move line: \"${line}\"")
    endif()
    math(EXPR sum "${sum} + ${CMAKE_MATCH_1}")
endforeach()
if(NOT count EQUAL 20 OR NOT sum EQUAL total)
    message(FATAL_ERROR "depth ${DEPTH}: ${count} root lines adding up to ${sum}, "
                        "expected 20 adding up to ${total}")
endif()
message(STATUS "depth ${DEPTH}: ${total}")
