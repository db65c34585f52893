# vantrel_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS label...])
# One GoogleTest executable, registered with CTest test by test.
find_package(GTest REQUIRED)
include(GoogleTest)

function(vantrel_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    vantrel_expose(${T_NAME} FOLDER tests PRIVATE)
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    gtest_discover_tests(${T_NAME} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# vantrel_add_bus_test(NAME name SOURCES a.cpp b.cpp LIBS lib...)
# One GoogleTest executable that needs a session bus but no display: the whole binary runs as
# one CTest test on a private bus of its own (tests/desktop_bus/run-on-session-bus.sh, label
# bus).
function(vantrel_add_bus_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    vantrel_expose(${T_NAME} FOLDER tests PRIVATE)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${T_NAME}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/desktop_bus/run-on-session-bus.sh
                $<TARGET_FILE:${T_NAME}> --gtest_color=no)
    set_tests_properties(${T_NAME} PROPERTIES LABELS bus TIMEOUT 120 RUN_SERIAL TRUE)
endfunction()
