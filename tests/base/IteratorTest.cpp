/*
 * Walks iterators over images by row and by column and checks which pixels they visit, in what
 * order, and what progress they report. The protocol is start, then next for as long as notDone
 * holds; pixel, x and y give the current place. A sink passed to start receives one value per
 * finished row or column, spread over the given range. The sinks defined here record those values
 * or throw, the latter to pin down the state after a failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/core/Image.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/SingleChannelImage.h"

namespace {
struct RecordingSink : ProgressUpdateSink
{
    std::vector<double> values;
    void update(double value) override { values.push_back(value); }
};

// Throws on the first report, which lets a test see what the iterator has done before it calls the
// sink.
struct BrokenLinkSink : ProgressUpdateSink
{
    void update(double) override { throw std::runtime_error("Coms are broken in sendMessage."); }
};
} // namespace

TEST(ImageIterators, ReportsProgressOncePerRow)
{
    Image<float> image(PixelFormat(0, 3, false), IntRect(0, 0, 100, 50));
    RecordingSink sink;
    Image<float>::LeftToRightTopToBottomIterator it(image);
    long pixels = 0;
    for (it.start(&sink, 0.2, 0.4); it.notDone(); it.next())
        ++pixels;
    EXPECT_EQ(pixels, 5000);
    ASSERT_EQ(sink.values.size(), 50u);
    // The range 0.2 to 0.4 over 50 rows gives steps of 0.004. Reports come after a row is
    // finished, so the first is 0.204, not 0.2, and the last reaches 0.4.
    EXPECT_NEAR(sink.values[0], 0.204, 1e-12);
    EXPECT_NEAR(sink.values[1], 0.208, 1e-12);
    EXPECT_DOUBLE_EQ(sink.values.back(), 0.4);
}

TEST(ImageIterators, EmptyAndSinglePixel)
{
    Image<unsigned short> image(PixelFormat(0, 3, false), IntRect(0, 0, 4, 4));
    RecordingSink sink;
    Image<unsigned short>::LeftToRightTopToBottomIterator it(image);
    it.start(IntRect(2, 2, 2, 4), &sink, 0, 1);
    EXPECT_FALSE(it.notDone());
    Image<float> f(PixelFormat(0, 1, false), IntRect(0, 0, 4, 4));
    Image<float>::LeftToRightTopToBottomConstIterator c(f);
    // An inverted rectangle must count as empty, or the walk would never meet its end.
    c.start(IntRect(3, 3, 1, 1), &sink, 0, 1);
    EXPECT_FALSE(c.notDone());
    Image<float>::TopToBottomLeftToRightIterator col(f);
    col.start(IntRect(1, 1, 3, 1), &sink, 0, 1);
    EXPECT_FALSE(col.notDone());
    // All three empty walks share this sink, so none of them may report, not even the end of its
    // range.
    EXPECT_TRUE(sink.values.empty());

    // The iterator is started again after an empty walk. A single pixel is also a complete row, so
    // one step reports the end of the range.
    it.start(IntRect(1, 1, 2, 2), &sink, 0.5, 0.75);
    int visits = 0;
    for (; it.notDone(); it.next())
        ++visits;
    EXPECT_EQ(visits, 1);
    ASSERT_EQ(sink.values.size(), 1u);
    EXPECT_DOUBLE_EQ(sink.values[0], 0.75);
}

TEST(ImageIterators, SubRectangleSkipsColumnsAndPadding)
{
    // 8-bit RGB 5 pixels wide: rows of 15 bytes padded to 16.
    Image<unsigned char> image(PixelFormat(0, 3, false), IntRect(10, 20, 15, 24));
    for (int y = 20; y < 24; ++y)
        for (int x = 10; x < 15; ++x)
            image.pixelPtr(x, y)[0] = static_cast<unsigned char>(x * 10 + y);
    Image<unsigned char>::LeftToRightTopToBottomIterator it(image);
    std::vector<std::pair<int, int>> seen;
    std::vector<bool> lineStarts;
    // From (12, 21) the walk must skip two pixels, the padding byte and the pixel at x = 10 to
    // reach (11, 22), 13 bytes further on.
    for (it.start(IntRect(11, 21, 13, 23)); it.notDone(); it.next()) {
        EXPECT_EQ(it.pixel[0], it.x * 10 + it.y);
        EXPECT_EQ(it.pixel, image.pixelPtr(it.x, it.y));
        seen.emplace_back(it.x, it.y);
        // A line starts at the left edge of the walked rectangle, 11, not at that of the image,
        // 10.
        lineStarts.push_back(it.atLineStart());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{11, 21}, {12, 21}, {11, 22}, {12, 22}}));
    EXPECT_EQ(lineStarts, (std::vector<bool>{true, false, true, false}));
}

TEST(ImageIterators, ColumnOrder)
{
    Image<float> image(PixelFormat(0, 3, false), IntRect(0, 0, 3, 2));
    RecordingSink sink;
    Image<float>::TopToBottomLeftToRightIterator it(image);
    std::vector<std::pair<int, int>> seen;
    int lineStarts = 0;
    for (it.start(&sink, 0, 1); it.notDone(); it.next()) {
        EXPECT_EQ(it.pixel, image.pixelPtr(it.x, it.y));
        seen.emplace_back(it.x, it.y);
        lineStarts += it.atLineStart() ? 1 : 0;
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    EXPECT_EQ(lineStarts, 3);
    ASSERT_EQ(sink.values.size(), 3u);
    // Columns are the lines here: the first holds 2 of the 6 pixels, so the first report is 2 / 6.
    EXPECT_DOUBLE_EQ(sink.values[0], 2.0 / 6.0);
    EXPECT_DOUBLE_EQ(sink.values[2], 1.0);
}

TEST(ImageIterators, SingleChannelConstIteratorAndThrowingSink)
{
    SingleChannelImage<float> map(IntRect(0, 0, 3, 3));
    // Three floats fill a row of 12 bytes with no padding, so a flat index works: pixel (x, y)
    // holds y * 3 + x.
    for (int i = 0; i < 9; ++i)
        map.samples()[i] = float(i);
    SingleChannelImage<float>::LeftToRightTopToBottomConstIterator it(map);
    float sum = 0;
    for (it.start(IntRect(1, 1, 3, 3)); it.notDone(); it.next())
        sum += *it.pixel;
    EXPECT_FLOAT_EQ(sum, 4 + 5 + 7 + 8);

    // A sink that throws leaves next() with the iterator already on the next row.
    BrokenLinkSink broken;
    SingleChannelImage<float>::LeftToRightTopToBottomIterator w(map);
    w.start(&broken, 0, 1);
    w.next();
    w.next();
    // Two steps reach the end of the row, and the third finishes it. It moves to (0, 1) before
    // reporting, so a caller that catches the exception finds a valid position there, holding 3.
    EXPECT_THROW(w.next(), std::runtime_error);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 1);
    EXPECT_EQ(*w.pixel, 3.0f);
}

TEST(ImageIterators, FormatCopySharesProfileOnly)
{
    PixelFormat f(0, 3, true, 2.2f, 0, 5000, 1, 0);
    f.iccProfile = std::make_shared<IccProfileBytes>(IccProfileBytes{9, 9});
    auto image = std::make_shared<Image<float>>(f, IntRect(0, 0, 2, 2));
    {
        Image<float>::LeftToRightTopToBottomIterator it(*image);
        EXPECT_EQ(it.format.colorIndex(0), 1);
        // The owners are f, the image's format and the iterator's own copy of it. The last one
        // goes with the iterator, leaving two, so a walk does not keep a profile alive afterwards.
        EXPECT_EQ(image->format.iccProfile.use_count(), 3);
    }
    EXPECT_EQ(image->format.iccProfile.use_count(), 2);
    ASSERT_TRUE(image->format.iccProfile);
    EXPECT_EQ(image->format.iccProfile->size(), 2u);
}
