#include "imageio/JpegImageIO2.h"

#include "base/qt/AtomicFileReplacer.h"
#include "imageio/ColorManager.h"
#include "imageio/JpegExif.h"
#include "imageio/JpegXmp.h"
#include "base/qt/SourceFile.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <new>
#include <vector>

namespace {

constexpr long kMaxCodecMemory = 1L << 31;

// libjpeg reports fatal errors through error_exit, which must not return.
// It jumps back to the guard that made the failing call; no C++ object lives
// in the frames it skips (the guards below hold only plain pointers).
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    void (*standardEmit)(j_common_ptr, int);
    bool truncated;
    // Set once the header is read: damage in the compressed data then ends
    // the read at once instead of decoding grey for the rest of the picture.
    bool stopOnDamage;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings that mean the compressed data is cut short or corrupt. Stray
// bytes before a marker (JWRN_EXTRANEOUS_DATA), which many cameras write, and
// the other warnings leave the picture intact and do not count.
bool isDamage(int code)
{
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
           code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC;
}

void emitMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // A file that ends early decodes as grey below the cut; that is damage,
    // not a picture.
    const bool damage = level < 0 && isDamage(cinfo->err->msg_code);
    if (damage)
        err->truncated = true;
    err->standardEmit(cinfo, level);
    if (damage && err->stopOnDamage) {
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
}

void initErrorManager(ErrorManager& err)
{
    std::memset(&err, 0, sizeof(err));
    jpeg_std_error(&err.pub);
    err.standardEmit = err.pub.emit_message;
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
}

// Runs one libjpeg call; false when libjpeg raised a fatal error in it.
template <typename F>
bool guarded(ErrorManager& err, F&& call)
{
    if (setjmp(err.jump))
        return false;
    call();
    return true;
}

// A decompression object that is always destroyed.
struct Decoder
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;

    Decoder()
    {
        std::memset(&cinfo, 0, sizeof(cinfo));
        initErrorManager(err);
        cinfo.err = &err.pub;
        created = guarded(err, [this] { jpeg_create_decompress(&cinfo); });
        // Progressive files keep the whole image's coefficients in memory;
        // a forged header must end in an error, not in gigabytes.
        if (created)
            cinfo.mem->max_memory_to_use = kMaxCodecMemory;
    }
    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Header of an in-memory file, with APP1 (and APP2 when asked) saved.
    bool readHeader(const QByteArray& file, bool withApp2)
    {
        if (!created || file.isEmpty())
            return false;
        int status = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
        const unsigned long size = static_cast<unsigned long>(file.size());
        const bool ok = guarded(err, [&] {
            jpeg_mem_src(&cinfo, data, size);
            jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
            if (withApp2)
                jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
            status = jpeg_read_header(&cinfo, TRUE);
        });
        return ok && status == JPEG_HEADER_OK;
    }
};

struct Encoder
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    bool created = false;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;

    Encoder()
    {
        std::memset(&cinfo, 0, sizeof(cinfo));
        initErrorManager(err);
        cinfo.err = &err.pub;
        created = guarded(err, [this] { jpeg_create_compress(&cinfo); });
    }
    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(out);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

// Whether the compressed data after the header can hold the picture the
// header claims. Huffman coding spends at least one bit on every block of a
// component (its DC code), so fewer bytes than an eighth of the largest
// component's blocks is a file cut short or a forged header; it fails here,
// before a buffer for the claimed size is made. Arithmetic coding can spend
// less than a bit on a flat block and is not judged.
bool dataCanFill(const jpeg_decompress_struct& cinfo)
{
    if (cinfo.arith_code || !cinfo.src)
        return true;
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        blocks = std::max<uint64_t>(blocks, uint64_t(component.width_in_blocks) * component.height_in_blocks);
    }
    return uint64_t(cinfo.src->bytes_in_buffer) * 8 >= blocks;
}

// The standard luminance table at quality 50; the scale of a source's table
// against it gives the quality to match when its tables cannot be copied.
const unsigned kStdLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// An 8-bit, 3-sample RGB copy of any RGB buffer (16-bit by its maximum
// value, alpha dropped, grey replicated); null when it cannot be had.
std::shared_ptr<VxImageBuffer> toRgb8(const VxImageBuffer& src)
{
    PixelFormat format = src.format;
    format.channels = 3;
    format.hasAlpha = false;
    format.recomputeSamplesPerPixel();
    auto dst = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, src.width(), src.height()), 1);
    dst->maxValue = 255;
    const PixelFormat& f = src.format;
    const double maxValue = src.maxValue > 0 ? src.maxValue : (src.bytesPerSample == 2 ? 0x8000 : 1.0);
    for (int y = 0; y < src.height(); ++y) {
        const unsigned char* row = src.bytes() + int64_t(y) * src.rowBytes;
        unsigned char* out = dst->bytes() + int64_t(y) * dst->rowBytes;
        for (int x = 0; x < src.width(); ++x) {
            const unsigned char* p = row + int64_t(x) * src.pixelBytes;
            for (int c = 0; c < 3; ++c) {
                const int index = f.colorIndex(c < f.channels ? c : 0);
                double v;
                if (src.bytesPerSample == 1)
                    v = p[index] * 255.0 / (src.maxValue > 0 ? src.maxValue : 255);
                else if (src.bytesPerSample == 2)
                    v = reinterpret_cast<const uint16_t*>(p)[index] * 255.0 / maxValue;
                else
                    v = reinterpret_cast<const float*>(p)[index] * 255.0;
                out[x * 3 + c] = static_cast<unsigned char>(v <= 0 ? 0 : v >= 255 ? 255 : v + 0.5);
            }
        }
    }
    return dst;
}

// libjpeg decodes a quantisation table entry of 0 (that coefficient is
// simply lost), but the encoder divides by every entry of the tables it is
// given: a source with such a table, or without the table a component
// names, cannot lend its tables.
bool tablesCanBeCopied(const jpeg_decompress_struct& cinfo)
{
    for (int c = 0; c < cinfo.num_components; ++c) {
        const int slot = cinfo.comp_info[c].quant_tbl_no;
        if (slot < 0 || slot >= NUM_QUANT_TBLS || !cinfo.quant_tbl_ptrs[slot])
            return false;
    }
    for (const JQUANT_TBL* table : cinfo.quant_tbl_ptrs)
        if (table && std::find(std::begin(table->quantval), std::end(table->quantval), 0) != std::end(table->quantval))
            return false;
    return true;
}

} // namespace

JpegImageIO2::~JpegImageIO2() = default;

int JpegImageIO2::orientationFromExif(const QVariant& value)
{
    int n = 0;
    if (value.type() == QVariant::String) {
        QString text = value.toString();
        text.remove(QChar(0));
        n = text.toInt();
    } else if (value.type() == QVariant::List) {
        const QVariantList list = value.toList();
        n = list.isEmpty() ? 0 : list.first().toInt();
    } else {
        n = value.toInt();
    }
    // The mirrored codes 2, 4, 5 and 7 are kept: the input pipeline applies
    // them like the turns.
    return n >= 0 && n <= 8 ? n : 0;
}

QByteArray JpegImageIO2::assembleIccProfile(const jpeg_marker_struct* markers)
{
    static const char kSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
    int count = -1;
    bool seen[256] = {};
    QByteArray profile;
    for (const jpeg_marker_struct* m = markers; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 2 || m->data_length < 14 || std::memcmp(m->data, kSignature, 12) != 0)
            continue;
        const int sequence = m->data[12];
        const int total = m->data[13];
        if (count >= 0 && total != count)
            return QByteArray();
        count = total;
        if (sequence == 0 || sequence > total || seen[sequence])
            return QByteArray();
        seen[sequence] = true;
        profile.append(reinterpret_cast<const char*>(m->data) + 14, int(m->data_length) - 14);
    }
    if (count <= 0)
        return QByteArray();
    for (int i = 1; i <= count; ++i)
        if (!seen[i])
            return QByteArray();
    return profile;
}

void JpegImageIO2::chooseScale(float s, unsigned& num, unsigned& den)
{
    // libjpeg-turbo's scaling factors, largest first.
    static const unsigned kFactors[16][2] = {{2, 1}, {15, 8}, {7, 4}, {13, 8}, {3, 2}, {11, 8}, {5, 4}, {9, 8},
                                             {1, 1}, {7, 8},  {3, 4}, {5, 8},  {1, 2}, {3, 8},  {1, 4}, {1, 8}};
    num = 2;
    den = 1;
    for (const auto& f : kFactors) {
        if (float(f[0]) / float(f[1]) >= s) {
            num = f[0];
            den = f[1];
        }
    }
}

void JpegImageIO2::getSize(ReadImageResult& result, int size[2])
{
    size[0] = size[1] = 0;
    result = ReadImageResult(GenericResultCode::Failure);
    QByteArray file;
    int systemError = 0;
    const SourceFile::Status opened = SourceFile::readAll(m_path, SourceFile::kMaxReadBytes, file, &systemError);
    if (opened != SourceFile::Ok) {
        failReadFromSource(result, opened, systemError);
        return;
    }
    Decoder decoder;
    if (!decoder.readHeader(file, false)) {
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::HeaderUnreadable);
        return;
    }
    result.code = GenericResultCode::Success;
    size[0] = int(decoder.cinfo.image_width);
    size[1] = int(decoder.cinfo.image_height);
    const JpegExif exif(decoder.cinfo.marker_list);
    bool found = false;
    const QVariant orientation = exif.getTag(274, found);
    // Every code from 5 up stands the picture on its side.
    if (found && orientationFromExif(orientation) >= 5)
        std::swap(size[0], size[1]);
}

void JpegImageIO2::readScaled(ReadImageResult& result, BufferPtr& image, int maxW, int maxH, AbortPtr abort)
{
    result = ReadImageResult(GenericResultCode::Failure);
    const bool fullSize = maxW <= 0 || maxH <= 0;
    if (fullSize)
        maxW = maxH = -1;

    QByteArray file;
    int systemError = 0;
    const SourceFile::Status opened = SourceFile::readAll(m_path, SourceFile::kMaxReadBytes, file, &systemError);
    if (opened != SourceFile::Ok) {
        failReadFromSource(result, opened, systemError);
        return;
    }

    // Callers that ignore the result still find a buffer of the asked size.
    {
        const int pw = fullSize ? 64 : maxW, ph = fullSize ? 64 : maxH;
        const bool small = ImageIO2::sizeIsAcceptable(pw, ph, 3, 1) && int64_t(pw) * ph <= 64LL * 1024 * 1024;
        try {
            image = std::make_shared<VxImageBuffer>(PixelFormat(0, 3, false, 2.2f, 0, 9999, 1, 1),
                                                    small ? IntRect(0, 0, pw, ph) : IntRect(0, 0, 64, 64), 1);
        } catch (const std::bad_alloc&) {
            image.reset();
        }
    }

    Decoder decoder;
    if (!decoder.readHeader(file, true)) {
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::HeaderUnreadable);
        return;
    }
    jpeg_decompress_struct& cinfo = decoder.cinfo;

    if (!fullSize) {
        // A side of 1 would let the scale drop below what resampling needs;
        // the extra row only steers the scale, the result keeps the size.
        const int scaleH = (maxW == 1 || maxH == 1) ? maxH + 1 : maxH;
        const float s = std::max(float(scaleH) / float(cinfo.image_height), float(maxW) / float(cinfo.image_width));
        unsigned num, den;
        chooseScale(s, num, den);
        cinfo.scale_num = num;
        cinfo.scale_denom = den;
    }

    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        // libjpeg-turbo expands grey to RGB; opacity textures are grey.
        cinfo.out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK: result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported); return;
    default: break;
    }

    if (!guarded(decoder.err, [&] { jpeg_calc_output_dimensions(&cinfo); })) {
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::HeaderUnreadable);
        return;
    }
    if (cinfo.output_components > 3 || cinfo.out_color_space != JCS_RGB) {
        result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
        return;
    }
    const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
    if (outW == 0 || outH == 0) {
        result.fail(ReadImageFailReason::EmptyImage, ReadImageFailInfo::ZeroSize);
        return;
    }
    if (!dataCanFill(cinfo)) {
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
        return;
    }
    if (!ImageIO2::sizeIsAcceptable(outW, outH, 3, 1)) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return;
    }

    cinfo.dct_method = JDCT_IFAST;
    decoder.err.stopOnDamage = true;
    if (!guarded(decoder.err, [&] { jpeg_start_decompress(&cinfo); })) {
        const bool outOfMemory =
            decoder.err.pub.msg_code == JERR_OUT_OF_MEMORY || decoder.err.pub.msg_code == JERR_NO_BACKING_STORE;
        result.fail(outOfMemory ? ReadImageFailReason::SourceUnavailable : ReadImageFailReason::Unreadable,
                    outOfMemory ? ReadImageFailInfo::OutOfMemory : ReadImageFailInfo::PixelsUnreadable);
        return;
    }

    // Metadata: orientation, EXIF colour space, embedded profile.
    const JpegExif exif(cinfo.marker_list);
    bool found = false;
    const QVariant orientationTag = exif.getTag(274, found);
    const int orientation = found ? orientationFromExif(orientationTag) : 0;
    int workingSpace = ColorManager::kSRGB;
    const QVariant colorSpace = exif.getTag(40961, found);
    const int colorSpaceValue = found ? colorSpace.toList().value(0).toInt() : 0;
    // Cameras set to Adobe RGB write ColorSpace 65535 (uncalibrated) and
    // mark the file with the DCF option index "R03".
    if (colorSpaceValue == 2 || (colorSpaceValue != 1 && exif.interopIndex == QLatin1String("R03")))
        workingSpace = ColorManager::kAdobeRGB;
    float gamma = 2.2f;
    IccProfilePtr profile;
    const QByteArray icc = assembleIccProfile(cinfo.marker_list);
    if (!icc.isEmpty()) {
        profile = std::make_shared<IccProfileBytes>(icc.begin(), icc.end());
        if (ColorManager::hasGreenCurve(profile)) {
            workingSpace = ColorManager::kEmbeddedProfile;
            gamma = ColorManager::gammaForFormat(ColorManager::kEmbeddedProfile, profile);
        } else {
            profile.reset();
        }
    }

    PixelFormat format(0, 3, false, gamma, orientation, workingSpace, 1, 1);
    if (workingSpace == ColorManager::kEmbeddedProfile)
        format.iccProfile = profile;
    try {
        image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, outW, outH), 1);
    } catch (const std::bad_alloc&) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return;
    }

    const bool checkAbort = fullSize && abort && int64_t(outW) * outH > 2000000;
    unsigned char* const pixels = image->bytes();
    const int rowBytes = image->rowBytes;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + int64_t(cinfo.output_scanline) * rowBytes;
        if (!guarded(decoder.err, [&] { jpeg_read_scanlines(&cinfo, &row, 1); }) || decoder.err.truncated) {
            result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
            return;
        }
        if (checkAbort && cinfo.output_scanline % 100 == 0 && ImageIO2::isAborted(abort)) {
            result.code = GenericResultCode::Aborted;
            return;
        }
    }
    if (!guarded(decoder.err, [&] { jpeg_finish_decompress(&cinfo); }) || decoder.err.truncated) {
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
        return;
    }
    result.code = GenericResultCode::Success;

    ImageIO2::fitAfterRead(image, maxW, maxH, abort, false);
    if (!image)
        result.code = ImageIO2::isAborted(abort) ? GenericResultCode::Aborted : GenericResultCode::Failure;
}

void JpegImageIO2::write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
                         AbortPtr abort)
{
    result = WriteImageResult(GenericResultCode::Failure);
    if (!image || image->rect.isEmpty() || !image->data || image->format.colorModel != PixelFormat::ModelRGB)
        return;
    const QString software = ImageIO2::softwareText();

    // The rows go to the codec as they are: 8-bit, exactly three samples.
    std::shared_ptr<VxImageBuffer> rows = image;
    if (image->bytesPerSample != 1 || image->format.samplesPerPixel != 3 || image->pixelBytes != 3 ||
        (image->maxValue != 255 && image->maxValue != 0)) {
        try {
            rows = toRgb8(*image);
        } catch (const std::bad_alloc&) {
            result.fail(WriteImageFailReason::Processing, WriteImageFailInfo::CompressorFailed);
            return;
        }
    }

    // The source photograph: metadata and quantisation tables. Read whole
    // before anything is written, since it may be the target itself.
    QByteArray sourceFile;
    Decoder source;
    bool usable = false;
    if (!sourcePath.isEmpty() &&
        SourceFile::readAll(sourcePath, SourceFile::kMaxReadBytes, sourceFile) == SourceFile::Ok)
        usable = source.readHeader(sourceFile, true);
    std::unique_ptr<JpegExif> exif;
    std::unique_ptr<JpegXmp> xmp;
    if (usable) {
        exif.reset(new JpegExif(source.cinfo.marker_list));
        xmp.reset(new JpegXmp(source.cinfo.marker_list));
        const QByteArray icc = assembleIccProfile(source.cinfo.marker_list);
        IccProfilePtr bytes;
        if (!icc.isEmpty())
            bytes = std::make_shared<IccProfileBytes>(icc.begin(), icc.end());
        ImageIO2::recordUsage(QStringLiteral("FinalRender"), QStringLiteral("Input Color Space"),
                              bytes ? ColorManager::workingSpaceName(ColorManager::kEmbeddedProfile, bytes)
                                    : ColorManager::workingSpaceName(ColorManager::kSRGB, nullptr));
    }
    // Tables can be copied from colour and grey sources; CMYK tables would
    // make a CMYK file. Tables the encoder cannot use give way to the
    // standard ones.
    const J_COLOR_SPACE sourceSpace = usable ? source.cinfo.jpeg_color_space : JCS_UNKNOWN;
    const bool copyTables = (sourceSpace == JCS_YCbCr || sourceSpace == JCS_RGB || sourceSpace == JCS_GRAYSCALE) &&
                            tablesCanBeCopied(source.cinfo);

    Encoder encoder;
    if (!encoder.created) {
        result.fail(WriteImageFailReason::Processing, WriteImageFailInfo::CompressorFailed);
        return;
    }
    jpeg_compress_struct& cinfo = encoder.cinfo;
    const int width = rows->width(), height = rows->height();
    bool ok = guarded(encoder.err, [&] {
        jpeg_mem_dest(&cinfo, &encoder.out, &encoder.outSize);
        cinfo.in_color_space = JCS_RGB;
        cinfo.input_components = 3;
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        if (copyTables) {
            jpeg_copy_critical_parameters(&source.cinfo, &cinfo);
        } else {
            jpeg_set_defaults(&cinfo);
            jpeg_set_quality(&cinfo, 100, TRUE);
        }
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    });
    if (ok && copyTables && sourceSpace == JCS_GRAYSCALE) {
        // The render adds colour, so a grey source still gives a colour
        // file: standard colour tables at the quality of the source's
        // luminance table, which is then copied as it is.
        unsigned luminance[DCTSIZE2] = {};
        long scale = 0;
        if (JQUANT_TBL* t = cinfo.quant_tbl_ptrs[0]) {
            for (int i = 0; i < DCTSIZE2; ++i) {
                luminance[i] = t->quantval[i];
                scale += long(t->quantval[i]) * 100 / long(kStdLuminance[i]);
            }
            scale /= DCTSIZE2;
        }
        const long linear = std::max(1L, std::min(5000L, scale > 0 ? scale : 1L));
        ok = guarded(encoder.err, [&] {
            jpeg_set_colorspace(&cinfo, JCS_YCbCr);
            jpeg_set_linear_quality(&cinfo, int(linear), TRUE);
            if (luminance[0] != 0)
                jpeg_add_quant_table(&cinfo, 0, luminance, 100, FALSE);
            cinfo.in_color_space = JCS_RGB;
        });
    }
    if (ok)
        ok = guarded(encoder.err, [&] { jpeg_start_compress(&cinfo, TRUE); });
    if (!ok) {
        result.fail(WriteImageFailReason::Processing, WriteImageFailInfo::CompressorFailed);
        return;
    }

    if (usable) {
        exif->setTag(305, software, 2);
        exif->setTag(274, 1, 3);
        std::vector<char> block;
        exif->serialize(block);
        xmp->setProperty(QStringLiteral("xmp:CreatorTool"), software);
        const QByteArray packet = xmp->serialize();
        ok = guarded(encoder.err, [&] {
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(block.data()),
                              unsigned(block.size()));
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(packet.constData()),
                              unsigned(packet.size()));
        });
    }

    // The image's own profile, split over APP2 markers of at most 65519
    // bytes each; more than 255 chunks cannot be numbered and is left out.
    const IccProfilePtr& profile = image->format.iccProfile;
    if (ok && image->format.workingSpace == ColorManager::kEmbeddedProfile && profile && !profile->empty()) {
        const size_t total = profile->size();
        const size_t chunks = (total + kIccChunkBytes - 1) / kIccChunkBytes;
        if (chunks <= 255) {
            const unsigned char* bytes = profile->data();
            ok = guarded(encoder.err, [&] {
                for (size_t k = 0; k < chunks; ++k) {
                    const size_t begin = k * kIccChunkBytes;
                    const size_t length = std::min<size_t>(kIccChunkBytes, total - begin);
                    jpeg_write_m_header(&cinfo, JPEG_APP0 + 2, unsigned(length + 14));
                    const char* signature = "ICC_PROFILE";
                    for (int i = 0; i < 12; ++i)
                        jpeg_write_m_byte(&cinfo, i < 11 ? signature[i] : 0);
                    jpeg_write_m_byte(&cinfo, int(k + 1));
                    jpeg_write_m_byte(&cinfo, int(chunks));
                    for (size_t i = 0; i < length; ++i)
                        jpeg_write_m_byte(&cinfo, bytes[begin + i]);
                }
            });
        }
    }
    if (!ok) {
        result.fail(WriteImageFailReason::Processing, WriteImageFailInfo::CompressorFailed);
        return;
    }

    unsigned char* const pixels = rows->bytes();
    const int rowBytes = rows->rowBytes;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels + int64_t(cinfo.next_scanline) * rowBytes;
        if (!guarded(encoder.err, [&] { jpeg_write_scanlines(&cinfo, &row, 1); })) {
            result.fail(WriteImageFailReason::Processing, WriteImageFailInfo::CompressorFailed);
            return;
        }
    }
    if (!guarded(encoder.err, [&] { jpeg_finish_compress(&cinfo); })) {
        result.fail(WriteImageFailReason::Processing, WriteImageFailInfo::CompressorFailed);
        return;
    }
    if (ImageIO2::isAborted(abort)) {
        result.code = GenericResultCode::Aborted;
        return;
    }

    AtomicFileReplacer replacer(targetPath, createOnly());
    replacer.setExpectedFile(expectedFile());
    if (!replacer.open() || !replacer.write(reinterpret_cast<const char*>(encoder.out), qint64(encoder.outSize)) ||
        !replacer.commit()) {
        failWriteResult(result, replacer);
        return;
    }
    result.code = GenericResultCode::Success;
}
