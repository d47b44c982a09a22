#include "setup/engine/RegistryStore.h"

#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString normalKey(const QString& key)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.contains(QStringLiteral("//")))
        k.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (k.startsWith(QLatin1Char('/')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('/')))
        k.chop(1);
    return k;
}

// Names and data stay on one line: '%', '=', line ends and NULs are escaped.
QString escape(const QString& text, bool isName)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0) ||
            (isName && (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']'))))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString unescape(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size()) {
            bool ok = false;
            const ushort code = text.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

RegistryStore::RegistryStore(const SetupEnvironment& env)
    : m_env(env)
{
}

QString RegistryStore::fileOf(RegistryRoot root) const
{
    return root == RegistryRoot::Machine ? m_env.machineRegistryFile() : m_env.userRegistryFile();
}

QString RegistryStore::sectionName(RegistryRoot root, const QString& key, RegistryView view, bool* reachable) const
{
    *reachable = true;
    const QString k = escape(normalKey(key), true);
    if (root == RegistryRoot::User)
        return k;
    if (view == 2 && !m_env.is64BitSystem()) {
        *reachable = false;
        return QString();
    }
    return (view == 2 ? QStringLiteral("64:") : QStringLiteral("32:")) + k;
}

RegistryStore::Hive RegistryStore::load(RegistryRoot root, int* failure) const
{
    Hive hive;
    *failure = 0;
    // A store that is missing is empty; one that is there but cannot be read
    // (a folder, no access, a failing disk) is a failure, never read as empty:
    // a change written over it would lose every other program's records.
    const QString path = fileOf(root);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QByteArray bytes;
    int error = 0;
    struct stat st;
    if (fd < 0) {
        if (errno != ENOENT)
            error = errno;
    } else if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, int(n));
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (error != 0) {
        *failure = error;
        m_lastError = LoadResString(IdsCannotReadStore).arg(path, SystemUtilities::SystemErrorText(error));
        return hive;
    }
    for (QByteArray raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            hive.append(Section{line.mid(1, line.size() - 2), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || hive.isEmpty())
            continue;
        QString name = line.left(eq);
        hive.last().values.append(
            {name == QLatin1String("@") ? QString() : unescape(name), unescape(line.mid(eq + 1))});
    }
    return hive;
}

int RegistryStore::save(RegistryRoot root, const Hive& hive) const
{
    const QString path = fileOf(root);
    QByteArray bytes;
    for (const Section& section : hive) {
        bytes += '[' + section.name.toUtf8() + "]\n";
        for (const auto& value : section.values)
            bytes += (value.first.isEmpty() ? QStringLiteral("@") : escape(value.first, true)).toUtf8() + '=' +
                     escape(value.second, false).toUtf8() + '\n';
        bytes += '\n';
    }
    if (bytes.isEmpty()) {
        // An emptied store leaves no file behind.
        if (QFile::exists(path) && ::unlink(QFile::encodeName(path).constData()) != 0) {
            const int failure = errno;
            m_lastError = LoadResString(IdsCannotRemove).arg(path, SystemUtilities::SystemErrorText(failure));
            return failure;
        }
        return 0;
    }
    // The machine's store is read by every user's plug-in.
    const QString folder = QFileInfo(path).absolutePath();
    const int made = root == RegistryRoot::Machine ? MakeProgramFolders(folder) : m_env.makeUserFolders(folder);
    if (made != 0) {
        m_lastError = LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(made));
        return made;
    }
    // The store is rewritten whole; one that cannot be keeps its old content
    // (other products' records are in it too).
    if (!SystemUtilities::WriteFileAtomically(path, bytes, &m_lastError))
        return EIO;
    if (root == RegistryRoot::User)
        m_env.giveToDesktopUser(path);
    return 0;
}

QString RegistryStore::read(RegistryRoot root, const QString& key, const QString& value, RegistryView view) const
{
    int unread = 0;
    bool reachable = false;
    const QString name = sectionName(root, key, view, &reachable);
    if (!reachable)
        return QString();
    for (const Section& section : load(root, &unread)) {
        if (section.name != name)
            continue;
        for (const auto& entry : section.values) {
            if (entry.first == value)
                return entry.second;
        }
    }
    return QString();
}

int RegistryStore::write(RegistryRoot root, const QString& key, const QString& value, const QString& data,
                         RegistryView view)
{
    bool reachable = false;
    QString name = sectionName(root, key, view, &reachable);
    if (!reachable) // the 64-bit view of a 32-bit system is its only view
        name = sectionName(root, key, 0, &reachable);
    int unread = 0;
    Hive hive = load(root, &unread);
    if (unread != 0)
        return unread;
    Section* target = nullptr;
    for (Section& section : hive) {
        if (section.name == name)
            target = &section;
    }
    if (!target) {
        hive.append(Section{name, {}});
        target = &hive.last();
    }
    bool replaced = false;
    for (auto& entry : target->values) {
        if (entry.first == value) {
            entry.second = data;
            replaced = true;
        }
    }
    if (!replaced)
        target->values.append({value, data});
    return save(root, hive);
}

int RegistryStore::deleteValue(RegistryRoot root, const QString& key, const QString& value, RegistryView view)
{
    bool reachable = false;
    const QString name = sectionName(root, key, view, &reachable);
    if (!reachable)
        return 0;
    int unread = 0;
    Hive hive = load(root, &unread);
    if (unread != 0)
        return unread;
    bool changed = false;
    for (int i = hive.size() - 1; i >= 0; --i) {
        if (hive[i].name != name)
            continue;
        for (int j = hive[i].values.size() - 1; j >= 0; --j) {
            if (hive[i].values[j].first == value) {
                hive[i].values.removeAt(j);
                changed = true;
            }
        }
        if (hive[i].values.isEmpty())
            hive.removeAt(i);
    }
    return changed ? save(root, hive) : 0;
}

int RegistryStore::deleteTree(RegistryRoot root, const QString& key, const QString& subkey, RegistryView view)
{
    bool reachable = false;
    const QString name = sectionName(root, subkey.isEmpty() ? key : key + QLatin1Char('/') + subkey, view, &reachable);
    if (!reachable)
        return ENOENT;
    int unread = 0;
    Hive hive = load(root, &unread);
    if (unread != 0)
        return unread;
    const int before = hive.size();
    for (int i = hive.size() - 1; i >= 0; --i) {
        if (hive[i].name == name || hive[i].name.startsWith(name + QLatin1Char('/')))
            hive.removeAt(i);
    }
    if (hive.size() == before)
        return ENOENT;
    return save(root, hive);
}

int RegistryStore::checkReadable(RegistryRoot root) const
{
    int unread = 0;
    load(root, &unread);
    return unread;
}

bool RegistryStore::keyExists(RegistryRoot root, const QString& key, RegistryView view) const
{
    int unread = 0;
    bool reachable = false;
    const QString name = sectionName(root, key, view, &reachable);
    if (!reachable)
        return false;
    for (const Section& section : load(root, &unread)) {
        if (section.name == name || section.name.startsWith(name + QLatin1Char('/')))
            return true;
    }
    return false;
}

QStringList RegistryStore::valueNames(RegistryRoot root, const QString& key, RegistryView view) const
{
    int unread = 0;
    QStringList names;
    bool reachable = false;
    const QString name = sectionName(root, key, view, &reachable);
    if (!reachable)
        return names;
    for (const Section& section : load(root, &unread)) {
        if (section.name == name) {
            for (const auto& entry : section.values)
                names.append(entry.first);
        }
    }
    return names;
}

QStringList RegistryStore::subkeys(RegistryRoot root, const QString& key, RegistryView view) const
{
    int unread = 0;
    QStringList names;
    bool reachable = false;
    const QString prefix = sectionName(root, key, view, &reachable) + QLatin1Char('/');
    if (!reachable)
        return names;
    for (const Section& section : load(root, &unread)) {
        if (!section.name.startsWith(prefix))
            continue;
        const QString child = unescape(section.name.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
        if (!child.isEmpty() && !names.contains(child))
            names.append(child);
    }
    return names;
}

QStringList RegistryStore::readMulti(const QString& key, const QString& value) const
{
    const QString text = read(RegistryRoot::Machine, key, value);
    if (text.isEmpty())
        return {};
    QStringList entries = text.split(QChar(0));
    entries.removeLast(); // text after the last NUL is not an entry
    return entries;
}

int RegistryStore::writeMulti(const QString& key, const QString& value, const QStringList& entries)
{
    if (entries.isEmpty()) {
        deleteValue(RegistryRoot::Machine, key, value);
        return 0;
    }
    QString text;
    for (const QString& entry : entries)
        text += entry + QChar(0);
    return write(RegistryRoot::Machine, key, value, text);
}
