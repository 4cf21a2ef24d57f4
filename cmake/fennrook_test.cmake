# Where the fixture scripts leave their images and the tests their scratch files.
# scripts/test-all.sh gives every build the same folder, so that each fixture is
# made once for all its stages (stamped_fixture.sh keeps it while it holds).
set(FENNROOK_TEST_TMP "${CMAKE_BINARY_DIR}/test-tmp" CACHE PATH "Folder of the fixtures' images and the tests' scratch files")

# fennrook_test(NAME SOURCES ... LIBS ... [LABELS ...] [FIXTURES ...]):
# one GoogleTest program, one CTest test, labelled unit. Under cross-compilation CTest runs it
# through CMAKE_CROSSCOMPILING_EMULATOR (wine). FIXTURES names CTest fixtures
# (made by fennrook_fixture) that must run first.
function(fennrook_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} fennrook_test_support GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "FENNROOK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;FENNROOK_TEST_TMP=${FENNROOK_TEST_TMP};FENNROOK_TEST_BUILD=${CMAKE_BINARY_DIR};FENNROOK_TRACE=1"
    LABELS "unit;${T_LABELS}")
  if(T_FIXTURES)
    # The names also go to the program, which says which one is missing.
    string(REPLACE ";" "," fixture_names "${T_FIXTURES}")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "FENNROOK_TEST_FIXTURES=${fixture_names}")
  endif()
endfunction()

# fennrook_fixture(NAME SCRIPT [ARGS ...]): a shell script that prepares test
# inputs (images made by mke2fs, sfdisk, debugfs) under <build>/test-tmp/NAME,
# run before the tests that require NAME, and again only when its stamp there
# no longer matches the script, its inputs or the files it left
# (tests/support/stamped_fixture.sh). The test programs, native or under Wine,
# then read the same files.
function(fennrook_fixture name script)
  add_test(NAME fixture_${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/stamped_fixture.sh ${script}
                   ${FENNROOK_TEST_TMP}/${name} ${ARGN})
  set_tests_properties(fixture_${name} PROPERTIES FIXTURES_SETUP ${name})
endfunction()

# fennrook_window_tests(NAME...): tests of fennrook_test that take the focus, the
# mouse pointer and screen pictures run each on an X display and under a Wine
# server of its own (scripts/own-display.sh), so that they run side by side.
function(fennrook_window_tests)
  foreach(name ${ARGN})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "bash;${PROJECT_SOURCE_DIR}/scripts/own-display.sh;${CMAKE_CROSSCOMPILING_EMULATOR}")
  endforeach()
endfunction()
