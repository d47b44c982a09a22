#pragma once

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <map>
#include <vector>

struct jpeg_marker_struct;

// The EXIF metadata of a JPEG file as tables of tag values: the main
// directory (IFD0), the EXIF and the GPS sub-directories. Built from the APP1
// markers the reader kept; serialised big-endian into the APP1 marker of a
// written file. Thumbnail, interoperability directory and maker notes are
// not read and so not written.
//
// What one block costs is bounded by its size: the values kept hold at most
// as many bytes as the block (entries that share bytes cannot multiply it;
// the smallest values are kept first), and serialising lays the block out
// once, however many values must be left out to fit.
class JpegExif
{
public:
    // From libjpeg's saved-marker list; the last "Exif" APP1 marker is used.
    explicit JpegExif(const jpeg_marker_struct* markers);
    // From one APP1 payload that starts with "Exif".
    explicit JpegExif(const QByteArray& payload);
    JpegExif();

    QVariant getTag(uint16_t tag, bool& found) const;
    int setTag(uint16_t tag, QVariant value, uint16_t type);

    // The complete APP1 payload from "Exif" on, at most maxBytes long: when
    // the block would be larger, the largest values are left out until it
    // fits (one marker holds it; EXIF cannot be split over several).
    void serialize(std::vector<char>& out, size_t maxBytes = kMaxPayload) const;

    static constexpr size_t kMaxPayload = 65533;

    std::map<uint16_t, QVariant> mainTags;
    std::map<uint16_t, QVariant> exifTags;
    std::map<uint16_t, QVariant> gpsTags;
    std::map<uint16_t, uint16_t> tagTypes;
    uint16_t exifDirectoryOffset = 0;
    uint16_t gpsDirectoryOffset = 0;
    // The DCF interoperability index ("R98", "R03" for Adobe RGB files).
    // Read for the colour-space decision only; the directory is not kept.
    QString interopIndex;

    static bool isMainDirectoryTag(uint16_t tag);

private:
    struct Candidate;
    void parse(const QByteArray& data);
    // The entries of one directory whose values lie inside the block, in
    // directory order; their values are decoded once the block's budget
    // has been shared out.
    void scanDirectory(const unsigned char* base, uint64_t blockSize, uint64_t offset, bool bigEndian,
                       std::map<uint16_t, QVariant>& table, std::vector<Candidate>& candidates);
    void decode(const unsigned char* base, bool bigEndian, const Candidate& entry);
};
