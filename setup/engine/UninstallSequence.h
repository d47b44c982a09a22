#pragma once

#include "setup/engine/RegistryStore.h"

#include <QString>

namespace UninstallSequence {

// Whether name may be uninstalled: not empty, no separator or "..", and an
// installation record (the uninstall entry) exists for it.
bool IsAcceptableProductName(const SetupEnvironment& env, const QString& name, QString* reason);
QString UninstallEntryFile(const SetupEnvironment& env, const QString& product);

// Removes what the install of product recorded. 0, or EINVAL when the name
// is refused (then nothing is touched), or EIO when a record could not be
// changed: the uninstall entry and the logs then stay, so that a second
// run finishes, and reason names the store and why.
int UninstallProduct(const SetupEnvironment& env, RegistryStore& registry, const QString& product,
                     QString* reason = nullptr);

} // namespace UninstallSequence
