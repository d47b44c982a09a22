# Applying a whole look to the product window's controls.
if(TARGET lumetra_ui)
  lumetra_add_bench(ui_window_bench SOURCES ui/ProductWindowBench.cpp LIBS lumetra_ui lumetra_resources Qt5::Widgets)
  target_compile_definitions(ui_window_bench PRIVATE
    LUMETRA_BENCH_LOOKS="${PROJECT_BINARY_DIR}/share/Quarrow/Lumetra 6/Lumetra")
endif()
