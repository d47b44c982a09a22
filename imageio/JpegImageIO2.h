#pragma once

#include "imageio/ImageIO2.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct jpeg_marker_struct;

// JPEG files over libjpeg-turbo: size from the header, DCT-scaled decoding
// to 8-bit RGB with EXIF orientation, colour space and ICC profile, and
// writing with the source photograph's quantisation tables, EXIF, XMP and
// the image's ICC profile.
class JpegImageIO2 : public ImageIO2
{
public:
    explicit JpegImageIO2(const QString& path)
        : m_path(path)
    {
    }
    ~JpegImageIO2() override;

    void readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort) override;
    void getSize(ReadImageResult& result, int size[2]) override;
    void write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
               AbortPtr abort) override;

    const QString& path() const { return m_path; }

    // EXIF orientation as a number; 0 when absent or not one of 1..8.
    static int orientationFromExif(const QVariant& value);
    // The profile from the APP2 "ICC_PROFILE" chunks, empty when the set is
    // incomplete or inconsistent.
    static QByteArray assembleIccProfile(const jpeg_marker_struct* markers);
    // The decoding scale num/den for a needed scale s.
    static void chooseScale(float s, unsigned& num, unsigned& den);

    static constexpr int kIccChunkBytes = 65519;

private:
    QString m_path;
};
