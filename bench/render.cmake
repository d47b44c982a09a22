# Render engine: the default looks over a 24-megapixel image.
if(TARGET lumetra_render)
  lumetra_add_bench(render_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/RenderBench.cpp
    LIBS lumetra_render lumetra_params lumetra_base_core Qt5::Core Qt5::Concurrent)
  # The ceiling benchmark renders the example looks.
  target_compile_definitions(render_bench PRIVATE LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
