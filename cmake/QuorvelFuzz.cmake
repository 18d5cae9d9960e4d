# The fuzz build (make fuzz, build/fuzz): clang's libFuzzer with the address and undefined-
# behaviour sanitizers, every library instrumented for coverage. Only tests/fuzz is added on top.
option(QV_FUZZ "Build the coverage-guided fuzzer of the readers (clang, libFuzzer)" OFF)

if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang++ (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # -w: warnings are kept at zero in the gcc builds; clang's own would only bury the findings.
  # The arctangent shaper's table is computed at compile time, past clang's default step limit.
  add_compile_options(-O1 -g -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -w -fconstexpr-steps=10000000)
  add_link_options(-fsanitize=address,undefined)
  # The spectral stage compares every bin of every voice's row; no input decides those
  # comparisons, so tracing them gives the mutator nothing while it weighs on every oscillator
  # a preset loads. Their edges stay counted.
  set_source_files_properties(source/engine/wavetable/CTableManipulator.cpp
    source/engine/wavetable/SpectralShaping.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
endif()
