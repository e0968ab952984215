# fftdata_fuzz_flags(target no-link|link)
#
# The libFuzzer and sanitizer flags of a fuzzed library (no-link) or of a
# fuzz target (link).
function(fftdata_fuzz_flags target kind)
  set(sanitizers address,undefined,float-cast-overflow,float-divide-by-zero)
  if(kind STREQUAL "link")
    set(flags -fsanitize=fuzzer,${sanitizers} -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE ${flags})
  else()
    set(flags -fsanitize=fuzzer-no-link,${sanitizers} -fno-sanitize-recover=all)
  endif()
  target_compile_options(${target} PRIVATE ${flags})
endfunction()

# fftdata_program(NAME name CORE sources... TESTS sources...
#                 [BENCH source] [FUZZED] [LIBS libraries...])
#
# One program of the project from the folder it is called in, on top of the
# fftdata library: a library of its CORE sources (linked with LIBS), the
# program (main.cpp), its GoogleTest tests (which know the program's path
# as <NAME>_EXE and its manual page as <NAME>_PAGE), its benchmark when
# Google Benchmark is there, and, FUZZED and with FFTDATA_FUZZ, the library
# <name>_fuzz_core of the whole program for the fuzz targets of fuzz/, which
# call main.cpp's entry as <name>_main.
function(fftdata_program)
  cmake_parse_arguments(PARSE_ARGV 0 arg "FUZZED" "NAME;BENCH" "CORE;TESTS;LIBS")
  set(name ${arg_NAME})
  string(TOUPPER ${name} upper)

  add_library(${name}_core STATIC ${arg_CORE})
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC fftdata ${arg_LIBS})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)

  if(BUILD_TESTING)
    add_executable(${name}_test ${arg_TESTS})
    target_link_libraries(${name}_test PRIVATE ${name}_core fftdata_run_program GTest::gtest_main)
    target_compile_definitions(${name}_test PRIVATE ${upper}_EXE="$<TARGET_FILE:${name}>"
      ${upper}_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/${name}.1" FFTDATA_VERSION="${PROJECT_VERSION}")
    add_dependencies(${name}_test ${name})
    gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()

  if(benchmark_FOUND AND arg_BENCH)
    add_executable(${name}_bench ${arg_BENCH})
    target_link_libraries(${name}_bench PRIVATE ${name}_core benchmark::benchmark)
  endif()

  if(FFTDATA_FUZZ AND arg_FUZZED)
    add_library(${name}_fuzz_core STATIC ${arg_CORE} main.cpp)
    target_include_directories(${name}_fuzz_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name}_fuzz_core PRIVATE main=${name}_main)
    target_link_libraries(${name}_fuzz_core PUBLIC fftdata_fuzz ${arg_LIBS})
    fftdata_fuzz_flags(${name}_fuzz_core no-link)
  endif()
endfunction()
