# zubo_gtest_groups(<target> [WORKING_DIRECTORY dir] [TIMEOUT s] [ENVIRONMENT list])
# Registers a GoogleTest executable with CTest, one CTest test per test suite
# instead of one per test case: a test process starts with a large static
# executable and, for widget tests, a QApplication, which costs more than most
# cases themselves. A case that takes long (cmake/test_costs.txt) runs in a
# process of its own, so that CTest spreads the long ones over the cores and
# starts them first. Some suites of different executables share a name, so a
# test's name starts with its executable's: "ui:GridTest" (zubo_ui_tests), and
# "documents_form:FiguresPropertyTest.EveryFigureOfADocumentIsTheStoredOneToTheCent"
# for a case on its own.
#
# The executable lists its cases when CTest starts (as gtest_discover_tests'
# PRE_TEST mode does), so a new case needs no new configure. A failing case is
# named in the output ("[  FAILED  ] Suite.Case"); `ctest -R GridTest` still
# picks a suite, and every test carries its executable's name as a label
# (`ctest -L zubo_ui_tests`).
set(ZUBO_TEST_COSTS ${CMAKE_CURRENT_LIST_DIR}/test_costs.txt)
set(ZUBO_GTEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_groups_list.cmake)

function(zubo_gtest_groups target)
  cmake_parse_arguments(G "" "WORKING_DIRECTORY;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT G_WORKING_DIRECTORY)
    set(G_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT G_TIMEOUT)
    set(G_TIMEOUT 300)
  endif()
  string(REGEX REPLACE "^zubo_" "" prefix ${target})
  string(REGEX REPLACE "_tests$" "" prefix ${prefix})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake)
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_tests.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(ZUBO_GROUPS_TARGET [==[${target}]==])
set(ZUBO_GROUPS_PREFIX [==[${prefix}:]==])
set(ZUBO_GROUPS_EXE [==[$<TARGET_FILE:${target}>]==])
set(ZUBO_GROUPS_OUT [==[${tests_file}]==])
set(ZUBO_GROUPS_DIR [==[${G_WORKING_DIRECTORY}]==])
set(ZUBO_GROUPS_TIMEOUT [==[${G_TIMEOUT}]==])
set(ZUBO_GROUPS_ENV [==[${G_ENVIRONMENT}]==])
set(ZUBO_GROUPS_COSTS [==[${ZUBO_TEST_COSTS}]==])
set(ZUBO_GROUPS_LIST_TIMEOUT [==[${ZUBO_DISCOVERY_TIMEOUT}]==])
include([==[${ZUBO_GTEST_GROUPS_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
