lumetra_add_bench(library_bench SOURCES library/MediaCacheBench.cpp LIBS lumetra_library Qt5::Gui)
lumetra_add_bench(presets_bench SOURCES library/PresetLibraryBench.cpp LIBS lumetra_library Qt5::Core)
target_compile_definitions(presets_bench PRIVATE LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
