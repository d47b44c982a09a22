#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The checks read images and documents, so they need the Qt application and
// the filled parameter registry.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    IGeneralFilter* module = createGeneralFilter(0);
    const int result = RUN_ALL_TESTS();
    destroyGeneralFilter(module);
    return result;
}
