#pragma once

#include "imageio/ImageIO2.h"

#include <QString>

// PNG files and built-in resources (":/..."), through QImage. Images read
// here are taken as sRGB.
class QImageIO2 : public ImageIO2
{
public:
    explicit QImageIO2(const QString& path)
        : m_path(path)
    {
    }
    ~QImageIO2() override;

    void readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort) override;
    void getSize(ReadImageResult& result, int size[2]) override;
    void write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
               AbortPtr abort) override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
