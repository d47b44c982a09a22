#pragma once

#include "params/MediaParams.h"

#include <QMetaType>
#include <QPixmap>
#include <QString>

#include <memory>

class QFontMetrics;

// One overlay texture of the library: an image, a 100 x 100 thumbnail and a
// descriptor setting document side by side. The descriptor is read lazily,
// at most once. Records are shared: a rescan replaces the listed records
// while the chooser, the slot and the panel may still hold older ones.
class TextureDef
{
public:
    TextureDef(const QString& imagePath, const QString& thumbnailPath, const QString& descriptorPath);

    void setLayerKey(int key);
    int layerKey() const { return m_layerKey; }
    QString type();
    void loadDescriptor();
    bool descriptorLoaded() const { return m_descriptorLoaded; }

    const QString& imageFile() const { return m_imagePath; }
    const QString& thumbnailFile() const { return m_thumbnailPath; }
    const QString& descriptorFile() const { return m_descriptorPath; }
    // The image's file name, as layer texts name it.
    QString imageFileName() const;

    void setName(const QString& name);
    void setCategory(const QString& category);
    QString name();
    QString category();
    // The name in one line of width pixels. A longer name loses its middle,
    // not its end: the numbers that tell "Film Frame 1" from "Film Frame 2"
    // stay readable.
    QString elidedName(const QFontMetrics& metrics, int width);
    // The name in at most maxLines lines of width pixels, broken between
    // words; what does not fit loses its middle on the last line.
    QString wrappedName(const QFontMetrics& metrics, int width, int maxLines);
    // The cached thumbnail, made on first use; transparent pictures are
    // shown over the checkerboard.
    QPixmap thumbnail();

    MediaParams parameters();
    // The layer text the descriptor holds under key; empty when it holds none.
    QString layerConfig(int key);
    void setLayerConfig(int key, const QString& text) { m_params.setValue(key, text); }

    bool isUser() const { return m_isUser; }
    void setUser(bool user) { m_isUser = user; }
    void markDescriptorLoaded() { m_descriptorLoaded = true; }

private:
    QString m_imagePath;
    QString m_thumbnailPath;
    QString m_descriptorPath;
    QString m_typeName;
    int m_layerKey = 0;
    QString m_category;
    QString m_name;
    QPixmap m_thumbnail;
    bool m_thumbnailCached = false;
    MediaParams m_params;
    bool m_isUser = false;
    bool m_descriptorLoaded = false;
};

using TextureDefPtr = std::shared_ptr<TextureDef>;

Q_DECLARE_METATYPE(TextureDefPtr)
