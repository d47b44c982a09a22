# Unpacking speed of the setup's archives: setup_bench --benchmark_filter=Extract
if(TARGET lumetra_setup)
  lumetra_add_bench(setup_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/setup/ExtractBench.cpp
    LIBS lumetra_setup PkgConfig::MINIZIP Qt5::Core)
endif()
