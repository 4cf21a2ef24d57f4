# fennrook_test(NAME SOURCES... LIBS ...): one GoogleTest program, one CTest test.
# Under cross-compilation CTest runs it through CMAKE_CROSSCOMPILING_EMULATOR (wine).
function(fennrook_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "FENNROOK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;FENNROOK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    LABELS "${T_LABELS}")
endfunction()
