if(TARGET lumetra_render)
  lumetra_add_bench(render_lensblur_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_lensblur/LensBlurBench.cpp
    LIBS lumetra_render Qt5::Core Qt5::Concurrent PkgConfig::FFTW3F)
endif()
