lumetra_add_bench(ui_bench SOURCES ui/BrowserLatencyBench.cpp LIBS lumetra_ui Qt5::Widgets)
