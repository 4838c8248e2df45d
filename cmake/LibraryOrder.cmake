# The order of the libraries, bottom to top. A library links and includes
# only libraries below it; of one level only the base may use each other
# (the store with the timeline's events and the TMC lists). Pages and
# dialogs never use one another: what two of them share lives in gui. The
# country table with its search window sits below the pages, which look
# codes up in it. A library missing here has no place yet and fails the
# check until it is given one.
set(QUORVIN_LIBRARY_LEVELS
    settings=0 dynamic=0 tmc=0
    audio=1
    board=2
    remote=3
    gui=4
    country=5
    connect=6 channels=6 rds=6 tmcpage=6 timeline=6 remotedialog=6
    mainwindow=7)
set(QUORVIN_BASE_LEVEL 0)

# quorvin_library_level(<out> <library>): its level, or "" when it has none.
function(quorvin_library_level out library)
    set(level "")
    foreach(entry ${QUORVIN_LIBRARY_LEVELS})
        if(entry MATCHES "^${library}=([0-9]+)$")
            set(level ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} "${level}" PARENT_SCOPE)
endfunction()

# quorvin_order_fault(<out> <user> <used>): "" when <user> may use <used>,
# else the sentence that says why not.
function(quorvin_order_fault out user used)
    set(fault "")
    quorvin_library_level(user_level ${user})
    quorvin_library_level(used_level ${used})
    if(user STREQUAL used)
    elseif(user_level STREQUAL "")
        set(fault "${user} has no place in the library order (cmake/LibraryOrder.cmake)")
    elseif(used_level STREQUAL "")
        set(fault "${used} has no place in the library order (cmake/LibraryOrder.cmake)")
    elseif(used_level GREATER user_level)
        set(fault "${user} uses ${used}, which lies above it")
    elseif(used_level EQUAL user_level AND NOT user_level EQUAL QUORVIN_BASE_LEVEL)
        set(fault "${user} uses ${used} beside it; what both need belongs in a library below them")
    endif()
    set(${out} "${fault}" PARENT_SCOPE)
endfunction()
