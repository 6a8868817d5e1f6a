# Run by CTest at its start (included from <target>_groups_include.cmake): lists
# the cases of one GoogleTest executable and registers one CTest test per suite,
# and one per long case named in the cost file. The list is written to a file
# and read again as long as neither the executable nor the cost file changed.

# Bracket arguments keep any character of a test name as it stands.
function(zubo_groups_quote out text)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

function(zubo_groups_add_test out name filter cost one_case)
  zubo_groups_quote(qname "${ZUBO_GROUPS_PREFIX}${name}")
  zubo_groups_quote(qexe "${ZUBO_GROUPS_EXE}")
  zubo_groups_quote(qfilter "--gtest_filter=${filter}")
  zubo_groups_quote(qdir "${ZUBO_GROUPS_DIR}")
  zubo_groups_quote(qenv "${ZUBO_GROUPS_ENV}")
  zubo_groups_quote(qlabel "${ZUBO_GROUPS_TARGET}")
  set(text "add_test(${qname} ${qexe} ${qfilter})\n")
  string(APPEND text "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${qdir} ENVIRONMENT ${qenv} LABELS ${qlabel}")
  if(one_case)
    # A case skipped by its own condition shows as skipped. In a suite of
    # several cases the others' results count, and the skip is in the output.
    string(APPEND text " TIMEOUT ${ZUBO_GROUPS_TIMEOUT} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  else()
    math(EXPR group_timeout "${ZUBO_GROUPS_TIMEOUT} * 2")
    string(APPEND text " TIMEOUT ${group_timeout}")
  endif()
  if(NOT cost STREQUAL "")
    string(APPEND text " COST ${cost}")
  endif()
  string(APPEND text ")\n")
  set(${out} "${${out}}${text}" PARENT_SCOPE)
endfunction()

function(zubo_groups_write)
  # The cost file: "<seconds> <Suite.Case>" (a case that runs on its own) or
  # "<seconds> <Suite>" (what the rest of a suite costs, for the order of a
  # first run; later runs use CTest's own record of the times).
  set(cost_names "")
  set(cost_values "")
  if(EXISTS "${ZUBO_GROUPS_COSTS}")
    file(STRINGS "${ZUBO_GROUPS_COSTS}" cost_lines REGEX "^[0-9]")
    foreach(line IN LISTS cost_lines)
      if(line MATCHES "^([0-9.]+)[ \t]+([^ \t]+)")
        list(APPEND cost_values "${CMAKE_MATCH_1}")
        list(APPEND cost_names "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()

  execute_process(COMMAND "${ZUBO_GROUPS_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${ZUBO_GROUPS_DIR}"
    TIMEOUT ${ZUBO_GROUPS_LIST_TIMEOUT}
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # Not one test of the executable may vanish from the run unnoticed: a test
    # in their place fails and shows why the listing did not work. Nothing is
    # kept, so the next run lists again.
    set(error_file "${ZUBO_GROUPS_OUT}.error")
    file(WRITE "${error_file}" "${ZUBO_GROUPS_EXE} --gtest_list_tests failed (${result}):\n${listing_errors}\n${listing}\n")
    add_test("${ZUBO_GROUPS_TARGET}_NOT_LISTED" sh -c "cat \"$1\"; exit 1" sh "${error_file}")
    return()
  endif()

  # Semicolons would split CMake lists; test names hold none.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    # Parameterised suites and cases carry "  # GetParam() = ..." comments.
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(registered "")
  foreach(suite IN LISTS suites)
    set(alone "")
    set(rest 0)
    foreach(case IN LISTS cases_${suite})
      if(case MATCHES "^DISABLED_")
        continue()
      endif()
      list(FIND cost_names "${suite}.${case}" i)
      if(i GREATER -1)
        list(GET cost_values ${i} cost)
        zubo_groups_add_test(registered "${suite}.${case}" "${suite}.${case}" "${cost}" TRUE)
        list(APPEND alone "${suite}.${case}")
      else()
        math(EXPR rest "${rest} + 1")
      endif()
    endforeach()
    if(rest GREATER 0)
      set(filter "${suite}.*")
      if(alone)
        list(JOIN alone ":" excluded)
        string(APPEND filter "-${excluded}")
      endif()
      set(cost "")
      list(FIND cost_names "${suite}" i)
      if(i GREATER -1)
        list(GET cost_values ${i} cost)
      endif()
      if(rest EQUAL 1)
        zubo_groups_add_test(registered "${suite}" "${filter}" "${cost}" TRUE)
      else()
        zubo_groups_add_test(registered "${suite}" "${filter}" "${cost}" FALSE)
      endif()
    endif()
  endforeach()
  file(WRITE "${ZUBO_GROUPS_OUT}.new" "${registered}")
  file(RENAME "${ZUBO_GROUPS_OUT}.new" "${ZUBO_GROUPS_OUT}")
endfunction()

if(NOT EXISTS "${ZUBO_GROUPS_EXE}")
  # Not built: one test that fails to start says so.
  add_test("${ZUBO_GROUPS_TARGET}_NOT_BUILT" "${ZUBO_GROUPS_EXE}")
  return()
endif()
if(NOT EXISTS "${ZUBO_GROUPS_OUT}"
   OR "${ZUBO_GROUPS_EXE}" IS_NEWER_THAN "${ZUBO_GROUPS_OUT}"
   OR "${ZUBO_GROUPS_COSTS}" IS_NEWER_THAN "${ZUBO_GROUPS_OUT}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${ZUBO_GROUPS_OUT}")
  file(REMOVE "${ZUBO_GROUPS_OUT}")
  zubo_groups_write()
endif()
if(EXISTS "${ZUBO_GROUPS_OUT}")
  include("${ZUBO_GROUPS_OUT}")
endif()
