# Resampling speed of the base library: base_bench --benchmark_filter=Resample
lumetra_add_bench(base_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/base/ResampleBench.cpp
  LIBS lumetra_base_core)

# File-name conversion of the local codec: file_name_bench
if(TARGET lumetra_base)
  lumetra_add_bench(file_name_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/base/FileNameCodecBench.cpp
    LIBS lumetra_base Qt5::Core)
endif()
