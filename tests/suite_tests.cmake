# Read by ctest for one test program (VX_TEST_PROGRAM): adds a ctest test for each of its
# test suites, named VX_TEST_PREFIX<suite>, which runs every test of the suite in a process
# of its own (--vx_suite, tests/support/test_main.cpp). The list is kept in VX_TEST_LIST and
# made again when the program is newer.
if(NOT EXISTS "${VX_TEST_PROGRAM}")
  add_test("${VX_TEST_PREFIX}NOT_BUILT" "${VX_TEST_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${VX_TEST_LIST}" OR "${VX_TEST_PROGRAM}" IS_NEWER_THAN "${VX_TEST_LIST}")
  execute_process(COMMAND "${VX_TEST_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${VX_TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
  endif()
  set(script "")
  set(suite "")
  set(count 0)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines ITEMS "end.")
    if(line MATCHES "^  ")
      math(EXPR count "${count} + 1")
    elseif(line MATCHES "^([^ ]+)\\.")
      if(NOT suite STREQUAL "")
        # Each test has the five minutes a test of its own had, enforced by its child.
        math(EXPR timeout "${count} * 300 + 60")
        string(APPEND script
          "add_test([==[${VX_TEST_PREFIX}${suite}]==] [==[${VX_TEST_PROGRAM}]==] [==[--vx_suite=${suite}]==])\n"
          "set_tests_properties([==[${VX_TEST_PREFIX}${suite}]==] PROPERTIES TIMEOUT ${timeout})\n")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
    endif()
  endforeach()
  file(WRITE "${VX_TEST_LIST}" "${script}")
endif()
include("${VX_TEST_LIST}")
