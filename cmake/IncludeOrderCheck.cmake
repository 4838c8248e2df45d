# cmake -DSOURCE_ROOT=<source/> -DLIBRARY_DIRS=<folder=library,...> -P IncludeOrderCheck.cmake
# The library order of cmake/LibraryOrder.cmake for the sources: a source
# or form of a library includes no header of a library above or beside it.
# Linking in order is not enough, since a header used only for its inline
# parts or a promoted widget in a form links nothing.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LibraryOrder.cmake)

if(NOT SOURCE_ROOT OR NOT LIBRARY_DIRS)
    message(FATAL_ERROR "IncludeOrderCheck.cmake needs SOURCE_ROOT and LIBRARY_DIRS")
endif()
string(REPLACE "," ";" library_dirs "${LIBRARY_DIRS}")

# library_of(<out> <path relative to source/>): the library whose folder is
# the longest one holding the path; "" when none does.
function(library_of out path)
    set(best "")
    set(best_length -1)
    foreach(entry ${library_dirs})
        string(REGEX MATCH "^([^=]*)=(.*)$" unused "${entry}")
        set(dir "${CMAKE_MATCH_1}")
        set(library "${CMAKE_MATCH_2}")
        string(LENGTH "${dir}" length)
        string(FIND "${path}" "${dir}/" at)
        if(at EQUAL 0 AND length GREATER best_length)
            set(best ${library})
            set(best_length ${length})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT}
    ${SOURCE_ROOT}/*.cpp ${SOURCE_ROOT}/*.h ${SOURCE_ROOT}/*.ui)
set(faults "")
foreach(file ${files})
    library_of(user ${file})
    if(NOT user)
        continue()
    endif()
    file(STRINGS ${SOURCE_ROOT}/${file} lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"|<header>[^<]+/[^<]+</header>")
    foreach(line ${lines})
        string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"|<header>[^<]+</header>" found "${line}")
        foreach(reference ${found})
            string(REGEX REPLACE "^.*[\">]([^\"<]+)[\"<].*$" "\\1" header "${reference}")
            library_of(used ${header})
            if(NOT used)
                continue()
            endif()
            quorvin_order_fault(fault ${user} ${used})
            if(fault)
                string(APPEND faults "\n  ${file} includes ${header}: ${fault}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes out of the library order:${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} files follow the library order")
