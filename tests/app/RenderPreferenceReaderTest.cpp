/*
 * Writes settings to a store in a temporary folder and checks what readRenderPreferences makes of
 * them, case by case.
 */
#include "app/shell/RenderPreferenceReader.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The render reads no preference store itself: what the user set must reach
// every render through this reader.
TEST(RenderPreferenceReader, TakesSpeedAndGrainFromTheStore)
{
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    const struct
    {
        const char* what;
        QVariant speed;
        QVariant grain;
        // 50 is the fallback both for a missing speed and for text such as "fast" that does not
        // convert to a number.
        int favorSpeed;
        bool grainDisabled;
    } cases[] = {
        {"nothing stored", QVariant(), QVariant(), 50, false},
        {"both set", 80, true, 80, true},
        {"a speed that is no number", QStringLiteral("fast"), false, 50, false},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends this object's life, which writes its changes out, before the
            // reader looks.
            QSettings settings(QStringLiteral("Quarrow"), QStringLiteral("Lumetra 6"));
            settings.clear();
            // An invalid QVariant means the key is not written at all, which differs from storing
            // an empty value.
            if (c.speed.isValid())
                settings.setValue(QStringLiteral("Favor Speed Factor"), c.speed);
            if (c.grain.isValid())
                settings.setValue(QStringLiteral("FilterDialog/Lumetra/Disable Grain"), c.grain);
        }
        const RenderPreferences p = readRenderPreferences();
        EXPECT_EQ(p.favorSpeed, c.favorSpeed) << c.what;
        EXPECT_EQ(p.grainDisabled, c.grainDisabled) << c.what;
        // Interactive renders take their seed from the clock.
        EXPECT_LT(p.seed, 0) << c.what;
    }
}
