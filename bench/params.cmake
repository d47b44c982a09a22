if(TARGET lumetra_params)
  lumetra_add_bench(params_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/params/ParamsBench.cpp LIBS lumetra_params)
endif()
