// libFuzzer entry over every file reader and the EXIF and XMP parsers.
// Built only with clang and -DLUMETRA_IMAGEIO_FUZZER=ON; run e.g.
//   imageio_fuzzer -max_total_time=60 <corpus folder>
// The first byte picks the reader, the rest is the file.
#include "imageio/ImageIO2.h"
#include "imageio/JpegExif.h"
#include "imageio/JpegImageIO2.h"
#include "imageio/JpegXmp.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    const int kind = data[0] % 5;
    if (kind == 3) {
        JpegExif exif(QByteArray("Exif", 4) + body);
        std::vector<char> out;
        exif.serialize(out);
        return 0;
    }
    if (kind == 4) {
        JpegXmp xmp(body);
        xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QStringLiteral("x"));
        xmp.serialize();
        return 0;
    }
    static const char* suffixes[] = {"jpg", "tif", "png"};
    const QString path = QStringLiteral("/dev/shm/imageio-fuzz-%1.%2").arg(getpid()).arg(suffixes[kind]);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(body);
    }
    std::shared_ptr<ImageIO2> io;
    if (kind == 0)
        io = std::make_shared<JpegImageIO2>(path);
    else if (kind == 1)
        io = std::make_shared<TiffImageIO2>(path);
    else
        io = std::make_shared<QImageIO2>(path);
    ReadImageResult r;
    int dims[2];
    io->getSize(r, dims);
    ImageIO2::BufferPtr image;
    io->readScaled(r, image, 13, 7, nullptr);
    io->read(r, image, nullptr);
    return 0;
}
