/*
 * Builds the tests' application on first use, choosing the offscreen platform beforehand unless
 * the environment names one.
 */
#include "TestApplication.h"

TestApplication* TestApplication::ensure()
{
    static TestApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "base_tests";
        static char* argv[] = {name, nullptr};
        return new TestApplication(argc, argv);
    }();
    return app;
}
