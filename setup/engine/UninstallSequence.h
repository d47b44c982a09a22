#pragma once

#include "setup/engine/RegistryStore.h"

#include <QString>
#include <QStringList>

namespace UninstallSequence {

// Whether name may be uninstalled: not empty, no separator or "..", and an
// installation record (the uninstall entry) exists for it.
bool IsAcceptableProductName(const SetupEnvironment& env, const QString& name, QString* reason);
QString UninstallEntryFile(const SetupEnvironment& env, const QString& product);

// Removes what the install of product recorded. 0; or EINVAL when it is
// refused before anything is touched (the name, or a record store that
// cannot be read); or EIO when something could not be removed or a record
// not changed: the uninstall entry, the uninstaller and the logs then
// stay, so that a second run finishes. reason names each failure and why.
int UninstallProduct(const SetupEnvironment& env, RegistryStore& registry, const QString& product,
                     QString* reason = nullptr);
// What an uninstall that kept its records for a second run says: each
// failure, or the first few and how many more.
QString UninstallFailureText(const QStringList& failures);

} // namespace UninstallSequence
