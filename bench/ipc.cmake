# Moving a document through the link's shared blocks, against plain memcpy.
lumetra_add_bench(ipc_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ipc/IpcTransferBench.cpp LIBS lumetra_ipc_core)
