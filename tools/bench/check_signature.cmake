# Runs the bench and compares its node total with the recorded signature.
execute_process(COMMAND ${BENCH} OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ostrel-bench failed (${status}):\n${out}")
endif()
string(REGEX MATCH "bench: ([0-9]+) nodes" line "${out}")
if(NOT line)
    message(FATAL_ERROR "no bench line in the output:\n${out}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL SIGNATURE)
    message(FATAL_ERROR "bench signature ${CMAKE_MATCH_1}, recorded ${SIGNATURE}: "
                        "the search's node counts have changed")
endif()
message(STATUS "bench signature ${CMAKE_MATCH_1} matches")
