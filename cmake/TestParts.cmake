# cmake -DTEST_PROGRAM=<QtTest executable> -DLISTED="<functions>" -P TestParts.cmake
# Fails when the executable has a test function that is not listed: a test
# run in parts must not lose a function that was added later.
execute_process(COMMAND ${TEST_PROGRAM} -functions
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_PROGRAM} -functions failed (${result})")
endif()
separate_arguments(listed UNIX_COMMAND "${LISTED}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${output}")
set(missing "")
foreach(function ${functions})
    string(REPLACE "()" "" function "${function}")
    list(FIND listed ${function} found)
    if(found EQUAL -1)
        list(APPEND missing ${function})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "test functions in no part: ${missing}")
endif()
if(NOT functions)
    message(FATAL_ERROR "${TEST_PROGRAM} lists no test functions")
endif()
