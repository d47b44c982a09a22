#pragma once

#include "setup/engine/RegistryStore.h"

#include <QString>

namespace UninstallSequence {

// Whether name may be uninstalled: not empty, no separator or "..", and an
// installation record (the uninstall entry) exists for it.
bool IsAcceptableProductName(const SetupEnvironment& env, const QString& name, QString* reason);
QString UninstallEntryFile(const SetupEnvironment& env, const QString& product);

// Removes what the install of product recorded. 0, or EINVAL when the name
// is refused (then nothing is touched).
int UninstallProduct(const SetupEnvironment& env, RegistryStore& registry, const QString& product,
                     QString* reason = nullptr);

} // namespace UninstallSequence
