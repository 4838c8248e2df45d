# cmake -P LibraryOrderRules.cmake: the verdicts of the library order on
# links that must pass and links that must fail, so a slip in the rules
# cannot let every library through.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LibraryOrder.cmake)

set(failures "")
# user, used, whether it must be refused
foreach(case
        "board;settings;FALSE"
        "settings;dynamic;FALSE"
        "dynamic;settings;FALSE"
        "gui;board;FALSE"
        "rds;country;FALSE"
        "rds;gui;FALSE"
        "mainwindow;tmcpage;FALSE"
        "rds;rds;FALSE"
        "settings;audio;TRUE"
        "board;remote;TRUE"
        "gui;rds;TRUE"
        "country;rds;TRUE"
        "tmcpage;rds;TRUE"
        "channels;connect;TRUE"
        "rds;mainwindow;TRUE"
        "newpage;gui;TRUE"
        "gui;newpage;TRUE")
    list(GET case 0 user)
    list(GET case 1 used)
    list(GET case 2 refused)
    quorvin_order_fault(fault ${user} ${used})
    if(refused AND NOT fault)
        string(APPEND failures "\n  ${user} may use ${used}, but must not")
    elseif(NOT refused AND fault)
        string(APPEND failures "\n  ${user} may not use ${used}, but must: ${fault}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "The library order judges wrongly:${failures}")
endif()
