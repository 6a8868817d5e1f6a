include(${CMAKE_CURRENT_LIST_DIR}/gtest_groups.cmake)

# Listing a test executable's tests (at the start of each ctest run after a
# build) is not a test: give it time enough on a loaded machine, where paging
# in a large fresh executable can take a while; a listing that fails or comes
# too late stands in the run as a failing test.
set(ZUBO_DISCOVERY_TIMEOUT 120)

# zubo_test_code(<target>...): test code is built for a quick build. The
# program's libraries that the tests link keep their tree's optimisation; the
# tests' own code gets -O0 and line tables (-g1: a failing test's backtrace
# still names functions, files and lines). Test files are mostly gtest and
# gmock instantiations, which -O1 spends a third of their compile time
# optimising for code that runs once; the work the tests measure runs in the
# libraries.
function(zubo_test_code)
  foreach(t ${ARGN})
    target_compile_options(${t} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O0;-g1>")
  endforeach()
endfunction()

# zubo_moc(<target> <sources>...): a folder turns AUTOMOC on for its widgets.
# The headers of the same name as the target's sources that declare a Qt
# meta-object (Q_OBJECT, Q_GADGET, Q_NAMESPACE) are run through moc here and
# their output joins the target's own sources, so that a unity build compiles
# it with them instead of in a moc object of its own that parses the Qt headers
# again. A target with no such header (most test executables, the logic
# folders under a widget folder) has no moc step at all. A source that declares
# a meta-object itself or includes moc output keeps AUTOMOC. Adding the first
# meta-object to an existing header needs a new CMake run (touch the folder's
# CMakeLists.txt); a new file is picked up by itself.
function(zubo_moc target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  set(headers)
  foreach(src ${ARGN})
    file(STRINGS ${src} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include.*moc")
    if(meta)
      return()
    endif()
    get_filename_component(dir ${src} DIRECTORY)
    get_filename_component(base ${src} NAME_WE)
    foreach(h ${dir}/${base}.h ${dir}/${base}_p.h)
      if(EXISTS ${h})
        file(STRINGS ${h} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
        if(meta)
          list(APPEND headers ${h})
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  if(headers)
    qt6_wrap_cpp(mocs ${headers} TARGET ${target})
    target_sources(${target} PRIVATE ${mocs})
  endif()
endfunction()

# zubo_module(<name> [GUI_TESTS] [DEPS libs...] [TEST_DEPS libs...])
# A static library from every .cpp of the current folder, and, when the folder
# holds *_test.cpp files, one GoogleTest executable registered with CTest.
# Sources are globbed so that a new file needs no edit here. GUI_TESTS gives
# the tests a main that creates a QApplication first (widget tests).
function(zubo_module name)
  cmake_parse_arguments(M "GUI_TESTS" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    zubo_moc(${name} ${srcs})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(tests)
    set(test_main zubo_test_main)
    if(M_GUI_TESTS)
      set(test_main zubo_gui_test_main)
    endif()
    add_executable(${name}_tests ${tests})
    zubo_test_code(${name}_tests)
    # A folder's tests keep batches of eight in the test tree too: their time is
    # their own gtest instantiations, not shared headers, so one file would not
    # compile faster, and an edited test file recompiles only its batch.
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
    zubo_moc(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gmock ${test_main} ${M_TEST_DEPS})
    zubo_gtest_groups(${name}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZUBO_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZUBO_FIXTURES=${ZUBO_FIXTURES_DIR}")
  endif()
endfunction()
