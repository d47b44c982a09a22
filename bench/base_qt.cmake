# Whole-file writes through the file replacer into folders of two sizes:
# base_qt_bench --benchmark_filter=Replace
if(TARGET lumetra_base)
  lumetra_add_bench(base_qt_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/base_qt/FileReplacerBench.cpp
    LIBS lumetra_base Qt5::Core)
endif()
