# Each library keeps its sources, tests (*_test.cpp), benchmarks (*_benchmark.cpp)
# and fuzz targets (*_fuzzer.cpp) side by side in one directory; these helpers
# sort them apart so that adding a file needs no build-script edit.

function(mivo_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER all EXCLUDE REGEX "_(test|benchmark|fuzzer)\\.cpp$")
  if(NOT all)
    # A library whose sources are still to be written still links.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/empty_library.cpp")
    file(WRITE "${stub}" "")
    set(all "${stub}")
  endif()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# mivo_tests(<name> <dir> LIBS <libs...>): one test binary from <dir>/*_test.cpp.
function(mivo_tests name dir)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  if(NOT MIVO_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests} ${ARG_EXTRA})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mivo_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  # MIVO_FRAMEWORK: the framework package the build made, for tests that
  # compile apps against it.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "MIVO_BINARY=$<TARGET_FILE:mivo>;MIVO_FRAMEWORK=${MIVO_FRAMEWORK_VIX}")
endfunction()

# mivo_benchmarks(<dir> LIBS <libs...>): one binary per <dir>/*_benchmark.cpp.
function(mivo_benchmarks dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT MIVO_BUILD_BENCHMARKS)
    return()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS "${dir}/*_benchmark.cpp")
  foreach(src ${benches})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} mivo_test_support benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

# mivo_fuzzers(<dir> LIBS <libs...>): one libFuzzer binary per <dir>/*_fuzzer.cpp.
function(mivo_fuzzers dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT MIVO_BUILD_FUZZERS)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS "${dir}/*_fuzzer.cpp")
  foreach(src ${fuzzers})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endforeach()
endfunction()
