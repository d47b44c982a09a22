# Image files: JPEG decode (full and 1/8 scale) and encode, 16-bit TIFF read
# and write, on a 24-megapixel photograph made by the benchmark itself; and
# exports whose source carries a large XMP packet, at two sizes each.
if(TARGET lumetra_imageio)
  lumetra_add_bench(imageio_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/imageio/ImageIOBench.cpp
    LIBS lumetra_imageio Qt5::Core Qt5::Gui Qt5::Xml JPEG::JPEG TIFF::TIFF)
endif()
