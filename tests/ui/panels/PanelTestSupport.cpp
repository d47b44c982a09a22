/*
 * Gives the panel tests a private disk layout, a scripted window and fake controls. PanelFolders
 * must exist before code looks up preset folders, since it points the environment variable and the
 * one shared host at its temporary directory. A FakeControl edit travels by signal to
 * RecordingWindow, which stores the value in params and logs it in events; dialogs take their
 * replies from queues the test fills beforehand.
 */
#include "PanelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"
#include "params/SettingKeys.h"
#include "tests/support/UserFolderHost.h"

namespace {

using PanelTestHost = UserFolderHost;

PanelTestHost& host()
{
    static PanelTestHost instance;
    // The comma expression runs setFilterHost once, on the first call to host(); the static
    // instance keeps its address for the rest of the run.
    static const bool installed = (setFilterHost(&instance), true);
    (void)installed;
    return instance;
}

} // namespace

PanelFolders::PanelFolders(bool withFactory)
{
    factoryData = m_dir.path() + QStringLiteral("/factory");
    userData = m_dir.path() + QStringLiteral("/user/Quarrow/Lumetra 6");
    factoryPanel = factoryData + QStringLiteral("/ColorFilter");
    userPanel = userData + QStringLiteral("/ColorFilter");
    if (withFactory)
        QDir().mkpath(factoryPanel);
    // The variable and the host are process-wide, so with two PanelFolders alive at once the later
    // one decides the folders.
    qputenv("LUMETRA_FACTORY_DIR", factoryData.toUtf8());
    host().user = m_dir.path() + QStringLiteral("/user");
    if (!GeneralFilter::current)
        createGeneralFilter(0);
}

PanelFolders::~PanelFolders()
{
    qunsetenv("LUMETRA_FACTORY_DIR");
}

void writePanelPreset(const QString& path, const QString& folder, const QString& name, const QString& category,
                      const QString& params, const QString& description)
{
    // This arg overload fills all five places in one pass, so a %1 inside a name is left alone.
    // Names are escaped, but params go in as markup.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<setting set=\"Lumetra 6\" filter=\"%1\" vxxml_version=\"1\">\n"
                       "    <languages>\n"
                       "        <lang locale=\"en_us\" name=\"%2\" category=\"%3\" desc=\"%4\"/>\n"
                       "    </languages>\n"
                       "    <parameters>\n%5    </parameters>\n"
                       "</setting>\n")
            .arg(folder, name.toHtmlEscaped(), category.toHtmlEscaped(), description.toHtmlEscaped(), params);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

FakeControl::FakeControl(QVector<int> keys, QWidget* parent)
    : ParameterControl(parent)
    , keys(std::move(keys))
{
}

void FakeControl::SetValueWithKey(int key, QVariant value)
{
    // Emits nothing, so a value pushed by the group box isn't taken for a user's edit.
    if (keys.contains(key))
        shown[key] = value;
}

void FakeControl::edit(int key, const QVariant& value)
{
    shown[key] = value;
    emit ValueChanged(key, value);
    emit AddUndoStep();
}

RecordingWindow::RecordingWindow()
    : params(std::make_shared<MediaParams>())
{
}

int RecordingWindow::fourCharCodeSEmo()
{
    return kKeyModified;
}

void RecordingWindow::bind(QObject* control)
{
    // By signature, the way the window binds every control.
    connect(control, SIGNAL(ValueChanged(int, QVariant)), this, SLOT(OnUIParameterChanged(int, QVariant)));
    connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
}

void RecordingWindow::OnUIParameterChanged(int key, QVariant value)
{
    params->setValue(key, value);
    events << QStringLiteral("V %1 %2").arg(keyText(key), value.toString());
}

void RecordingWindow::AddStepToUndoStack()
{
    events << QStringLiteral("U");
}

bool RecordingWindow::runEditDialog(SettingEditRequest& request)
{
    editRequests << request;
    // The request was logged above as proposed, before the answer overwrites it; an empty queue
    // acts as Cancel.
    if (editAnswers.isEmpty())
        return false;
    const SettingEditRequest answer = editAnswers.takeFirst();
    request.name = answer.name;
    request.category = answer.category;
    request.description = answer.description;
    return true;
}

bool RecordingWindow::askQuestion(const QString& text)
{
    questions << text;
    // An empty queue means No.
    return !answers.isEmpty() && answers.takeFirst();
}

bool RecordingWindow::confirmReplace(const QString& path, const QString& displayName)
{
    if (!QFileInfo::exists(path))
        return true;
    return askQuestion(QStringLiteral("replace ") + displayName);
}

QString keyText(int key)
{
    QString text;
    // Highest byte first: 0x43466263 gives "CFbc".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar((key >> shift) & 0xff);
    return text;
}
