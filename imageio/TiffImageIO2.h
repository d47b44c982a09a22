#pragma once

#include "imageio/ImageIO2.h"

#include <QString>

// TIFF files over libtiff: 8- and 16-bit interleaved RGB of unsigned
// samples with or without alpha, in strips or tiles, with the embedded ICC
// profile. Writing keeps the source file's
// descriptive and private tags, XMP (creator tool stamped), ICC profile and
// EXIF and GPS directories, and replaces the target only by a complete file.
class TiffImageIO2 : public ImageIO2
{
public:
    explicit TiffImageIO2(const QString& path)
        : m_path(path)
    {
    }
    ~TiffImageIO2() override;

    void readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort) override;
    void getSize(ReadImageResult& result, int size[2]) override;
    void write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
               AbortPtr abort) override;

    // The size readScaled(-1, -1) delivers: the stored size with width and
    // height exchanged for orientations 5 to 8. getSize stays the stored size.
    void getUprightSize(ReadImageResult& result, int size[2]);

    const QString& path() const { return m_path; }

    // The private tag that carries a floating-point gamma.
    static constexpr uint32_t kGammaTag = 65554;

private:
    QString m_path;
};
