#include "PresetsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"

PresetsTestHost& presetsHost()
{
    static PresetsTestHost host;
    // The comma expression lets a static initialiser install the host, so this happens once, on
    // the first call, however often the function is used.
    static const bool installed = (setFilterHost(&host), true);
    (void)installed;
    return host;
}

PresetFolders::PresetFolders()
{
    factoryData = m_dir.path() + QStringLiteral("/factory");
    userData = m_dir.path() + QStringLiteral("/user/Quarrow/Lumetra 6");
    factoryRoot = factoryData + QStringLiteral("/Lumetra");
    userRoot = userData + QStringLiteral("/Lumetra");
    QDir().mkpath(factoryRoot);
    QDir().mkpath(userRoot);
    qputenv("LUMETRA_FACTORY_DIR", factoryData.toUtf8());
    presetsHost().user = m_dir.path() + QStringLiteral("/user");
    presetsHost().language = QStringLiteral("en-us");
    // The filter is made once per process and reused by later tests; the folders and the host must
    // already be set when that happens.
    if (!GeneralFilter::current)
        createGeneralFilter(0);
}

PresetFolders::~PresetFolders()
{
    qunsetenv("LUMETRA_FACTORY_DIR");
}

namespace {

QString escaped(QString text)
{
    // The ampersand has to go first, or the & of a fresh "&lt;" would be escaped again. The line
    // break becomes a character reference because an XML parser turns a raw one inside an
    // attribute into a blank.
    text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
    text.replace('\n', "&#10;");
    return text;
}

} // namespace

void writeLook(const QString& path, const QString& name, const QString& category, const QString& description,
               const QString& filter, const QString& extraParams)
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a name is not
    // replaced in turn. filter and extraParams go in unescaped: extraParams has to be finished
    // param elements.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<setting set=\"Lumetra 6\" filter=\"%1\" vxxml_version=\"1\">\n"
                                        "    <languages>\n"
                                        "        <lang locale=\"en_us\" name=\"%2\" category=\"%3\" desc=\"%4\"/>\n"
                                        "    </languages>\n"
                                        "    <parameters>\n"
                                        "        <param keyid=\"1128752487\">false</param>\n"
                                        "        <param keyid=\"1181306191\">1815372646</param>\n"
                                        "%5"
                                        "    </parameters>\n"
                                        "</setting>\n")
                             .arg(filter, escaped(name), escaped(category),
                                  escaped(description.isEmpty() ? QStringLiteral("A look") : description), extraParams);
    writeBytes(path, text.toUtf8());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so a test that must tell them
    // apart checks existence separately.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void RecordingScene::clearSettings()
{
    shown.clear();
    data.clear();
    calls << QStringLiteral("clear");
}

void RecordingScene::addSetting(const QString& key, const QString& category, const QString& name, const QString&)
{
    // Adding a key again moves it to the end instead of listing it twice.
    shown.removeAll(key);
    shown.append(key);
    calls << QStringLiteral("add %1 %2|%3").arg(key, category, name);
}

void RecordingScene::setSettingData(const QString& key, int dataKey, const QVariant& value)
{
    data[key][dataKey] = value;
}

void RecordingScene::removeSetting(const QString& key)
{
    shown.removeAll(key);
    data.remove(key);
    calls << QStringLiteral("remove ") + key;
}

void RecordingScene::selectSetting(const QString& key)
{
    selected = key;
    calls << QStringLiteral("select ") + key;
}

void FakeWindow::currentParametersForSave(MediaParams& out) const
{
    // Without parameters, out is left as the caller passed it.
    if (params)
        out = *params;
}

bool FakeWindow::runEditDialog(SettingEditRequest& request)
{
    // Recorded before the answer is applied, so tests see the values the dialog was opened with,
    // even when it is cancelled.
    editRequests << request;
    if (editAnswers.isEmpty())
        return false;
    const SettingEditRequest answer = editAnswers.takeFirst();
    request.name = answer.name;
    request.category = answer.category;
    request.description = answer.description;
    return true;
}

bool FakeWindow::askQuestion(const QString& text)
{
    questions << text;
    return !answers.isEmpty() && answers.takeFirst();
}

bool FakeWindow::confirmReplace(const QString& path, const QString& displayName)
{
    // A free path counts as agreed and leaves no entry in questions, nor does it use up an answer.
    if (!QFileInfo::exists(path))
        return true;
    return askQuestion(QStringLiteral("replace ") + displayName);
}

QString FakeWindow::chooseFolder(const QString& start)
{
    startFolders << start;
    return folders.isEmpty() ? QString() : folders.takeFirst();
}

QString FakeWindow::askText(const QString&, const QString&, const QString&)
{
    return texts.isEmpty() ? QString() : texts.takeFirst();
}
