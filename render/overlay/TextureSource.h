#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class VxImageBuffer;

// Where overlay layers get their texture images. The media cache implements
// it in the application; tests hand in images from memory. The signature is
// the media cache's texture fetch: false leaves `image` unchanged.
class TextureSource
{
public:
    virtual ~TextureSource();
    virtual bool GetTexture(const QString& name, const int size[2], std::shared_ptr<VxImageBuffer>& image) = 0;
};

// The process-wide source, installed once at start-up (before any render);
// empty until then, in which case every fetch fails.
void setTextureSource(std::shared_ptr<TextureSource> source);
std::shared_ptr<TextureSource> textureSource();

// Layer texts travel in setting documents that users exchange, so a texture
// may be named only by a bare file name: no folder separators, no "." or
// "..", no drive or absolute path, no control characters.
bool isBareTextureName(const QString& name);

// The file a bare texture name stands for: the first of `folders` that holds
// it, checked again after resolving links so that the file lies inside that
// folder. Empty when the name is not bare or no folder holds it.
QString resolveTextureFile(const QString& name, const QStringList& folders);
