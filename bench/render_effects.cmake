# Spatial effects and overlay layers on a 24-megapixel work image.
if(TARGET lumetra_render)
  lumetra_add_bench(render_effects_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_effects/RenderEffectsBench.cpp
    LIBS lumetra_render Qt5::Core Qt5::Gui)
endif()
