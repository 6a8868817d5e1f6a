# ZUBO_FIXTURES_DIR: the folder of the shared test fixtures (shared/fixtures).
# It sits beside the source tree; a git worktree made elsewhere finds it beside
# its main checkout instead, so that the fixture tests do not depend on where
# the worktree lives or on a link someone has to make beside it. The cache
# variable ZUBO_FIXTURES names another folder.
set(ZUBO_FIXTURES "" CACHE PATH "Folder of the shared test fixtures (found beside the sources when empty)")
if(ZUBO_FIXTURES)
  set(ZUBO_FIXTURES_DIR ${ZUBO_FIXTURES})
else()
  set(ZUBO_FIXTURES_DIR ${PROJECT_SOURCE_DIR}/../shared/fixtures)
  if(NOT IS_DIRECTORY ${ZUBO_FIXTURES_DIR})
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-common-dir
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE git_common OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result ERROR_QUIET)
      if(git_result EQUAL 0 AND git_common)
        get_filename_component(git_common ${git_common} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
        get_filename_component(main_checkout ${git_common} DIRECTORY)
        if(IS_DIRECTORY ${main_checkout}/../shared/fixtures)
          set(ZUBO_FIXTURES_DIR ${main_checkout}/../shared/fixtures)
        endif()
      endif()
    endif()
  endif()
endif()
get_filename_component(ZUBO_FIXTURES_DIR ${ZUBO_FIXTURES_DIR} ABSOLUTE)
if(NOT IS_DIRECTORY ${ZUBO_FIXTURES_DIR})
  message(WARNING "Shared test fixtures not found at ${ZUBO_FIXTURES_DIR}: the tests that read them will fail "
                  "(set ZUBO_FIXTURES to their folder)")
endif()
