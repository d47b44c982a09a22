/*
 * Builds the names and key paths of one product, by default Lumetra 6.
 */
#include "setup/engine/SetupContext.h"

#include "base/core/PreferenceKeys.h"

SetupContext::SetupContext()
    : SetupContext(defaultProduct())
{
}

// Members initialise in declaration order, so maker and product must stay declared ahead of
// productKey, and productKey ahead of installationKey.
SetupContext::SetupContext(const QString& productName)
    : maker(QStringLiteral("Quarrow"))
    , product(productName)
    , productKey(QStringLiteral("Software\\") + maker + QLatin1Char('\\') + product)
    , installationKey(productKey + QStringLiteral("\\installation"))
    , photoshopKey(QStringLiteral("SOFTWARE\\Adobe\\Photoshop"))
    ,
    // The program reads the identifier under this spelling.
    installationIdFileName(QStringLiteral("EntityResolver.guid"))
    , serverPathValueName(QLatin1String(Preferences::kServerPath))
{
}
