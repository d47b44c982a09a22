if(TARGET lumetra_ui)
  lumetra_add_bench(ui_presets_bench SOURCES ui_presets/PresetBrowserBench.cpp
    LIBS lumetra_ui lumetra_resources Qt5::Widgets)
  target_compile_definitions(ui_presets_bench PRIVATE LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMETRA_FACTORY_BUILD_DIR="${PROJECT_BINARY_DIR}/share/Quarrow/Lumetra 6")
endif()
