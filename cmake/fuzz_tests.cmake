# One CTest test per fuzz target of platform/db and pdf: runs the target built
# by tools/build-fuzzers in the tree ZUBO_FUZZ_TREE (<build>-fuzz) for 30 seconds,
# seeded with the table fixtures or the small pictures of pdf/fuzz_seeds.
# Skipped (exit 77) when that tree was not built, e.g. when ctest runs without
# ./dev test; not registered without clang.
find_program(ZUBO_CLANGXX clang++)
if(ZUBO_CLANGXX)
  # The fuzz tree sits beside this one unless named (./dev test names build-fuzz,
  # which ./dev fuzz shares).
  set(ZUBO_FUZZ_TREE "${PROJECT_BINARY_DIR}-fuzz" CACHE PATH "The fuzz tree whose targets the short fuzz tests run")
  set(fuzz_bin ${ZUBO_FUZZ_TREE}/bin)
  file(GLOB fuzz_targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/db/*_fuzz.cpp
       ${PROJECT_SOURCE_DIR}/pdf/*_fuzz.cpp)
  foreach(src ${fuzz_targets})
    get_filename_component(name ${src} NAME_WE)
    # The table fixtures seed the table engine; small pictures the picture readers.
    if(src MATCHES "/pdf/")
      set(fuzz_seeds ${PROJECT_SOURCE_DIR}/pdf/fuzz_seeds)
    else()
      set(fuzz_seeds ${ZUBO_FIXTURES_DIR}/dbf)
    endif()
    set(corpus ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
    add_test(NAME ${name}
      COMMAND sh -c "[ -x \"$1\" ] || { echo \"$1 not built: run tools/build-fuzzers\"; exit 77; }; mkdir -p \"$2\" && exec \"$1\" -max_total_time=30 -timeout=10 -print_final_stats=1 \"$2\" \"$3\""
              sh ${fuzz_bin}/${name} ${corpus} ${fuzz_seeds})
    # Thirty seconds each: started among the first, so that the cores stay busy to the end.
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77 COST 30)
  endforeach()
endif()
