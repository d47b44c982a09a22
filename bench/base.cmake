# Resampling speed of the base library: base_bench --benchmark_filter=Resample
lumetra_add_bench(base_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/base/ResampleBench.cpp
  LIBS lumetra_base_core)
