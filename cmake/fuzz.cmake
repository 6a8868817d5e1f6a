# The fuzz tree (configured by tools/build-fuzzers with ZUBO_FUZZ=ON and
# clang): only the runtime, file-name lookup and table-engine sources (the
# table cursor included) and the PDF writer's picture readers, instrumented
# for libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, and one
# executable per platform/db/*_fuzz.cpp and pdf/*_fuzz.cpp, named after the
# file.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZUBO_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()

# Line tables are all that the sanitizers' reports need.
add_compile_options("$<$<CONFIG:RelWithDebInfo>:-gline-tables-only>")

set(ZUBO_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

file(GLOB fuzz_engine_srcs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/rt/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/os/file_case.cpp
  ${PROJECT_SOURCE_DIR}/platform/db/*.cpp)
list(FILTER fuzz_engine_srcs EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
# The cursor layer is built too: the targets walk every order of what they open.
add_library(zubo_fuzz_engine STATIC ${fuzz_engine_srcs})
target_include_directories(zubo_fuzz_engine PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(zubo_fuzz_engine PUBLIC ${ZUBO_SANITIZE} -fsanitize=fuzzer-no-link)
target_link_options(zubo_fuzz_engine PUBLIC ${ZUBO_SANITIZE})

find_package(ZLIB REQUIRED)
add_library(zubo_fuzz_pictures STATIC ${PROJECT_SOURCE_DIR}/pdf/png_reader.cpp ${PROJECT_SOURCE_DIR}/pdf/jpeg_info.cpp)
target_include_directories(zubo_fuzz_pictures PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(zubo_fuzz_pictures PUBLIC ${ZUBO_SANITIZE} -fsanitize=fuzzer-no-link)
target_link_options(zubo_fuzz_pictures PUBLIC ${ZUBO_SANITIZE})
target_link_libraries(zubo_fuzz_pictures PUBLIC ZLIB::ZLIB)

file(GLOB fuzz_targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/db/*_fuzz.cpp
     ${PROJECT_SOURCE_DIR}/pdf/*_fuzz.cpp)
foreach(src ${fuzz_targets})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  if(src MATCHES "/pdf/")
    target_link_libraries(${name} PRIVATE zubo_fuzz_pictures)
  else()
    target_link_libraries(${name} PRIVATE zubo_fuzz_engine)
  endif()
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
