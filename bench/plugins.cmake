if(TARGET lumetra_filter_core)
  lumetra_add_bench(plugins_bench SOURCES plugins/FilterBench.cpp LIBS lumetra_filter_core)
endif()
