/*
 * Keeps one texture's paths, names and layer texts, and puts off reading the descriptor and the
 * thumbnail until a getter needs them. The getters for type, name, category, parameters and layer
 * text go through loadDescriptor(), which fills the fields from the document. The setters write to
 * the fields and to m_params without loading first, so a record filled by hand has to be marked as
 * loaded before a getter runs, or the read replaces what was set.
 */
#include "ui/textures/TextureDef.h"

#include "params/IFilterHost.h"
#include "params/SettingKeys.h"
#include "ui/textures/TextureLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStringList>
#include <QTextBoundaryFinder>

TextureDef::TextureDef(const QString& imagePath, const QString& thumbnailPath, const QString& descriptorPath)
    : m_imagePath(imagePath)
    , m_thumbnailPath(thumbnailPath)
    , m_descriptorPath(descriptorPath)
{
    m_params.initSettingInfoKeys();
}

void TextureDef::setLayerKey(int key)
{
    // A key without a type name leaves the earlier type in place. On a record not yet loaded the
    // type set here is provisional: the first type() call replaces it with the one in the
    // descriptor.
    m_layerKey = key;
    const QString typeName = TextureLibrary::typeNameForLayerKey(key);
    if (!typeName.isEmpty())
        m_typeName = typeName;
    m_params.setFilterId(m_typeName);
}

QString TextureDef::type()
{
    if (!m_descriptorLoaded)
        loadDescriptor();
    return m_typeName;
}

void TextureDef::loadDescriptor()
{
    const bool read = !m_descriptorPath.isEmpty() && MediaParams::load(m_descriptorPath, m_params);
    if (read) {
        m_category =
            m_params.contains(kKeySettingCategory) ? m_params.value(kKeySettingCategory).toString() : QString();
        m_name = m_params.contains(kKeySettingName) ? m_params.value(kKeySettingName).toString() : QString();
        m_typeName = m_params.filterId();
    } else {
        // A failed read is not retried: the record stays without type, so
        // no scan lists it.
        m_category.clear();
        m_typeName.clear();
    }
    m_descriptorLoaded = true;
}

QString TextureDef::imageFileName() const
{
    return QFileInfo(m_imagePath).fileName();
}

void TextureDef::setName(const QString& name)
{
    m_name = name;
    // The name goes in twice, under the current interface language and as the plain value;
    // loadDescriptor() takes the plain one.
    m_params.setLanguageEntry(kKeyLanguageNames, filterHost().uiLanguage(), name);
    m_params.setValue(kKeySettingName, name);
}

void TextureDef::setCategory(const QString& category)
{
    m_category = category;
    m_params.setLanguageEntry(kKeyLanguageCategories, filterHost().uiLanguage(), category);
    m_params.setValue(kKeySettingCategory, category);
}

QString TextureDef::name()
{
    if (!m_descriptorLoaded)
        loadDescriptor();
    return m_name;
}

QString TextureDef::category()
{
    if (!m_descriptorLoaded)
        loadDescriptor();
    return m_category;
}

QString TextureDef::elidedName(const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(name(), Qt::ElideMiddle, width);
}

QString TextureDef::wrappedName(const QFontMetrics& metrics, int width, int maxLines)
{
    QStringList lines;
    QString rest = name().simplified();
    // With maxLines 2 this makes one break at most and the rest goes to the elided last line; with
    // 1 it does not run.
    while (lines.size() < maxLines - 1 && metrics.horizontalAdvance(rest) > width) {
        // The longest start that ends where a line may break (between words,
        // or between the characters of a Japanese name) and fits; a first
        // word wider than the line is left to the last line, which elides it.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, rest);
        int cut = -1;
        // toNextBoundary() gives -1 past the end. The boundary at the very end is left out because
        // the whole text is already known to be too wide.
        for (int at = breaks.toNextBoundary(); at > 0 && at < rest.size(); at = breaks.toNextBoundary()) {
            if (metrics.horizontalAdvance(rest.left(at).trimmed()) > width)
                break;
            cut = at;
        }
        if (cut < 0)
            break;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    lines << metrics.elidedText(rest, Qt::ElideMiddle, width);
    return lines.join(QLatin1Char('\n'));
}

QPixmap TextureDef::thumbnail()
{
    if (!m_thumbnailCached) {
        QPixmap picture;
        // The blank picture is cached as well, so a thumbnail file written later does not show in
        // this record.
        if (!QFile::exists(m_thumbnailPath) || !picture.load(m_thumbnailPath, "PNG"))
            picture = TextureLibrary::blankThumbnail();
        m_thumbnail = TextureLibrary::composeOnCheckerboard(picture);
        m_thumbnailCached = true;
    }
    return m_thumbnail;
}

MediaParams TextureDef::parameters()
{
    if (!m_descriptorLoaded)
        loadDescriptor();
    return m_params;
}

QString TextureDef::layerConfig(int key)
{
    if (!m_descriptorLoaded)
        loadDescriptor();
    return m_params.contains(key) ? m_params.value(key).toString() : QString();
}
