lumetra_add_bench(render_passes_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_passes/RenderPassesBench.cpp
  LIBS lumetra_render Qt5::Core Qt5::Concurrent)
