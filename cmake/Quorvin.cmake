# Shared build rules: one static library per subsystem folder, one test
# executable per tst_*.cpp file.

set(QUORVIN_WARNINGS -Wall -Wextra)
# Which lock guards a member and which locks a function expects are declared
# in the code (settings/ThreadSafety.h); clang checks every access and call
# against them, and a finding fails the build.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND QUORVIN_WARNINGS -Wthread-safety -Werror=thread-safety)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryOrder.cmake)
set(QUORVIN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# quorvin_library(<name> [DEPENDS <targets>...] [EXCLUDE <paths>...])
# Builds every source of the calling folder (and its sub-folders) into the
# static library <name>; the include root is source/, so code includes
# "settings/Settings.h". EXCLUDE names files or sub-folders (relative to the
# calling folder) that belong elsewhere: a sub-folder that builds a library
# of its own, or the program's main.cpp.
function(quorvin_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    foreach(excluded ${ARG_EXCLUDE})
        set(path ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
        list(FILTER sources EXCLUDE REGEX "^${path}(/.*)?$")
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/source)
    target_compile_options(${name} PRIVATE ${QUORVIN_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY QUORVIN_LIBRARIES ${name})
endfunction()

# quorvin_check_library_order()
# Once every library is made: fails the configuration when a library links
# one above or beside it (cmake/LibraryOrder.cmake). Reads what each library
# ends up linking, so a target_link_libraries after quorvin_library counts.
function(quorvin_check_library_order)
    get_property(libraries GLOBAL PROPERTY QUORVIN_LIBRARIES)
    set(faults "")
    foreach(library ${libraries})
        get_target_property(links ${library} LINK_LIBRARIES)
        foreach(linked ${links})
            if(NOT linked IN_LIST libraries)
                continue()
            endif()
            quorvin_order_fault(fault ${library} ${linked})
            if(fault)
                string(APPEND faults "\n  ${fault}")
            endif()
        endforeach()
    endforeach()
    if(faults)
        message(FATAL_ERROR "Libraries out of order:${faults}")
    endif()
endfunction()

# quorvin_library_dirs(<out>)
# The folder of each library relative to source/, as "folder=library", for
# the include check.
function(quorvin_library_dirs out)
    get_property(libraries GLOBAL PROPERTY QUORVIN_LIBRARIES)
    set(dirs "")
    foreach(library ${libraries})
        get_target_property(dir ${library} SOURCE_DIR)
        file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR}/source ${dir})
        list(APPEND dirs "${dir}=${library}")
    endforeach()
    set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

# quorvin_tests([LIBS <targets>...] [EXCEPT <test names>...])
# One QtTest executable per tst_*.cpp in the calling folder but those EXCEPT
# names (tst_name), registered with CTest. TEST_DATA_DIR points at the folder's data/ directory. Board threads
# of the tests keep ordinary scheduling (QUORVIN_NO_REALTIME), so a fault
# cannot freeze a machine that runs them as root.
function(quorvin_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCEPT" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    foreach(test_source ${tests})
        get_filename_component(test_name ${test_source} NAME_WE)
        if(test_name IN_LIST ARG_EXCEPT)
            continue()
        endif()
        set(target ${area}_${test_name})
        add_executable(${target} ${test_source})
        target_compile_options(${target} PRIVATE ${QUORVIN_WARNINGS})
        target_compile_definitions(${target} PRIVATE
            TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
            TEST_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
        if(TARGET testsupport)
            target_link_libraries(${target} PRIVATE testsupport)
        endif()
        get_property(parts DIRECTORY PROPERTY QUORVIN_TEST_PARTS_${test_name})
        if(parts)
            quorvin_add_test_parts(${area} ${test_name} ${target} "${parts}")
        else()
            quorvin_add_test(${area}.${test_name} ${target})
        endif()
    endforeach()
endfunction()

# QtTest's own watchdog (5 minutes by default) counts a whole window test
# under the sanitizers on a busy machine as hung, while it is only slow: it
# fires just before CTest's limit, so a test that does hang still prints its
# threads' stacks. The leak check skips what tests/lsan.supp lists of the
# system's libraries.
function(quorvin_add_test name)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;QUORVIN_NO_REALTIME=1;QTEST_FUNCTION_TIMEOUT=590000;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

# quorvin_test_parts(<test name> <functions> <functions>...)
# Runs a long test executable as several CTest entries, <area>.<test>.1,
# .2, ..., one for each space-separated list of test functions, so that
# parallel CTest spreads them over the cores. A function whose rows each
# take long may be listed by rows instead, as QtTest names one:
# 'function:row name' (quoted when the name has spaces). Call it before
# quorvin_tests(). The entry <area>.<test>.parts fails when a test function,
# or a row of a function listed by rows, is in no part, so none is left out
# unnoticed.
function(quorvin_test_parts test_name)
    set_property(DIRECTORY PROPERTY QUORVIN_TEST_PARTS_${test_name} "${ARGN}")
endfunction()

function(quorvin_add_test_parts area test_name target parts)
    set(index 0)
    set(listed "")
    foreach(part ${parts})
        math(EXPR index "${index} + 1")
        separate_arguments(functions UNIX_COMMAND "${part}")
        quorvin_add_test(${area}.${test_name}.${index} ${target} ${functions})
        list(APPEND listed ${functions})
    endforeach()
    string(REPLACE ";" "|" listed "${listed}")
    quorvin_add_test(${area}.${test_name}.parts ${CMAKE_COMMAND}
        "-DTEST_PROGRAM=$<TARGET_FILE:${target}>" "-DLISTED=${listed}"
        -P ${QUORVIN_CMAKE_DIR}/TestParts.cmake)
endfunction()
