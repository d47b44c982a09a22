/*
 * Points the media cache's texture folders at a temporary directory, fills them with generated
 * textures and plays the effect window for a TextureBrowser. A TextureFolders object must live as
 * long as the cache should use its folders, because it swaps the providers in the shared
 * MediaCacheServices instance. Its paths feed writeTexture, which draws the pictures and saves the
 * descriptor. Once bind has run, the panel's signals fill the params, events and undo lists of
 * FakeWindow.
 */
#include "TextureTestSupport.h"

#include "library/cache/MediaCacheServices.h"
#include "params/FourCharCode.h"
#include "params/IFilterHost.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"
#include "render/overlay/SingleLayer.h"
#include "ui/textures/TextureBrowser.h"
#include "ui/textures/TextureLibrary.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

TextureFolders::TextureFolders()
{
    // No slash at the end here, unlike the two folders below, which writeTexture joins directly
    // with the base name.
    factoryData = m_dir.path() + QStringLiteral("/factory");
    factory = factoryData + QStringLiteral("/Textures/");
    user = m_dir.path() + QStringLiteral("/user/Textures/");
    QDir().mkpath(factory);
    QDir().mkpath(user);
    MediaCacheServices& services = MediaCacheServices::instance();
    m_oldFactory = services.factoryDataFolder;
    m_oldUser = services.userTexturesFolder;
    const QString data = factoryData;
    const QString userFolder = user;
    services.factoryDataFolder = [data] { return data; };
    services.userTexturesFolder = [userFolder] {
        // Made again on every call, so a caller still finds the folder after a test has deleted
        // it.
        QDir().mkpath(userFolder);
        return userFolder;
    };
}

TextureFolders::~TextureFolders()
{
    // Runs before m_dir is destroyed and removes its directory. Overlapping objects must end in
    // reverse order, as each puts back the providers it found.
    MediaCacheServices& services = MediaCacheServices::instance();
    services.factoryDataFolder = m_oldFactory;
    services.userTexturesFolder = m_oldUser;
}

void writePicture(const QString& path, int w, int h, bool alpha, int frame)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(0, 0, 0, 0) : QColor(120, 120, 120));
    // With the default frame of 10, a 60 x 40 picture keeps a transparent centre of 40 x 20.
    if (alpha) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QColor ink(200, 40, 40, 255);
        p.fillRect(0, 0, w, frame, ink);
        p.fillRect(0, h - frame, w, frame, ink);
        p.fillRect(0, 0, frame, h, ink);
        p.fillRect(w - frame, 0, frame, h, ink);
    }
    image.save(path);
}

void writeTexture(const QString& folder, const QString& base, int layerKey, const QString& name,
                  const QString& category, const QString& imageSuffix, const QString& layerText)
{
    const QString image = folder + base + imageSuffix;
    writePicture(image, 60, 40, imageSuffix.endsWith(QLatin1String(".png")));
    writePicture(folder + base + QStringLiteral("_thumb.png"), 100, 100, true);
    QString text = layerText;
    // A given text is stored unchanged, so it has to name the image itself.
    if (text.isEmpty()) {
        SingleLayer layer;
        layer.fromString(ParameterRegistry::instance().defaultValue(layerKey).toString());
        layer.enabled = true;
        layer.setName(base + imageSuffix);
        text = layer.toString();
    }
    MediaParams params;
    params.initSettingInfoKeys();
    params.setLanguageEntry(kKeyLanguageNames, QStringLiteral("en-us"), name);
    params.setLanguageEntry(kKeyLanguageCategories, QStringLiteral("en-us"), category);
    params.setValue(layerKey, text);
    params.save(folder + base + QStringLiteral(".f1s"), TextureLibrary::typeNameForLayerKey(layerKey));
}

QString layerField(const QString& text, int index)
{
    // Empty fields keep their place: in "a*^**^*b" field 1 is empty and field 2 is "b". An index
    // past the end gives an empty string.
    return text.split(QStringLiteral("*^*")).value(index);
}

FakeLocationControl::FakeLocationControl(int key, const QString& label, const QString& toolTip)
    : key(key)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, this);
    text->setToolTip(toolTip);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(text, 1);
    auto* button = new QPushButton(QIcon(QStringLiteral(":/icons/vignette_center.png")), QString(), this);
    button->setFlat(true);
    button->setToolTip(toolTip);
    layout->addWidget(button);
}

ParameterControl* FakeWindow::makeProtectLocationControl(int key, const QString& label, const QString& toolTip)
{
    return new FakeLocationControl(key, label, toolTip);
}

void FakeWindow::bind(TextureBrowser* p)
{
    panel = p;
    connect(p, &TextureBrowser::ValueChanged, this, &FakeWindow::OnUIParameterChanged);
    connect(p, &TextureBrowser::AddUndoStep, this, &FakeWindow::AddStepToUndoStack);
}

void FakeWindow::OnUIParameterChanged(int key, QVariant value)
{
    params[key] = value.toString();
    // The real window copies its set while it renders a random pick and
    // asks the panel for the layer being picked.
    if (panel && panel->randomPickInProgress()) {
        int pendingKey = 0;
        QString text;
        panel->pendingLayerConfig(pendingKey, text);
        pendingSeen.append({pendingKey, text});
    }
    events << QStringLiteral("V %1 %2").arg(keyName(key), value.toString());
}

void FakeWindow::AddStepToUndoStack()
{
    events << QStringLiteral("U");
    // The event is logged even when no snapshot follows. Steps at states A, A, B, A log four "U"
    // but store A, B, A, since only the last entry is compared.
    if (undo.isEmpty() || undo.last() != params)
        undo.append(params);
}

QString keyName(int key)
{
    // Highest byte first: 0x54424C79 gives "TBLy".
    QString s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += QChar(char((key >> shift) & 0xff));
    return s;
}
