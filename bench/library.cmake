lumetra_add_bench(library_bench SOURCES library/MediaCacheBench.cpp LIBS lumetra_library Qt5::Gui)
