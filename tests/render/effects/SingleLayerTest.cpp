/*
 * Checks texture overlay layers: the text a layer is read from and written to, when its texture
 * has to be fetched again, and which texture names may reach a source at all. Most tests set up a
 * SingleLayer through fromString and then look at its fields, at toString, or at what loadTextures
 * makes of it in a SingleLayerList. MemoryTextures serves images by name and notes the requests,
 * so a fetch that failed can be told from one that was not made. Tests that change process-wide
 * state, the default locale or the default texture source, put it back before they end.
 */
#include "EffectsTestSupport.h"

#include "render/overlay/SingleLayer.h"
#include "render/overlay/SingleLayerList.h"
#include "render/overlay/TextureSource.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace fxtest;

namespace {

// Textures from memory, counting the fetches.
struct MemoryTextures : TextureSource
{
    std::map<QString, std::shared_ptr<VxImageBuffer>> images;
    // Name, width and height as asked for, in call order. Requests for absent names are in here
    // too, since GetTexture records before it looks.
    std::vector<std::pair<QString, std::pair<int, int>>> requests;

    bool GetTexture(const QString& name, const int size[2], std::shared_ptr<VxImageBuffer>& image) override
    {
        requests.push_back({name, {size[0], size[1]}});
        auto it = images.find(name);
        if (it == images.end())
            return false;
        image = it->second;
        return true;
    }
};

// A 4 by 4 RGB buffer with every byte 128. It need not match the size asked for, as the tests look
// at layer flags and requests, not at pixels.
std::shared_ptr<VxImageBuffer> tinyTexture()
{
    PixelFormat f(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto t = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, 4, 4), 1);
    std::memset(t->data, 128, size_t(t->byteCount()));
    return t;
}

} // namespace

// Each row goes through a fresh layer, so no field can be left over from the row before. Thirteen
// fields are written however many were read, and needless zeros go: 1.0 comes back as 1.
TEST(SingleLayer, TextRoundTrips)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"dust6_rgb.jpg*^*2*^*0*^*0.6*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.0",
         "dust6_rgb.jpg*^*2*^*0*^*0.6*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        {"GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.0",
         "GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        {"LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.0",
         "LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        // Nine fields: the older form, written back with thirteen.
        {"a.jpg*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0.25*^*3", "a.jpg*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0.25*^*3*^*0*^*0*^*0*^*1"},
        // Ten to twelve fields read like nine.
        {"a.jpg*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0*^*0*^*1*^*1", "a.jpg*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        {"a.jpg*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0*^*0*^*1*^*1*^*1",
         "a.jpg*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        // Flags: "2" is true, "true" is not a number; an empty opacity reads 0.
        {"b.png*^*3*^*1*^**^*2*^*true*^*1*^*1.5*^*-2*^*1*^*0*^*1*^*1.1",
         "b.png*^*3*^*1*^*0*^*1*^*0*^*1*^*1.5*^*-2*^*1*^*0*^*1*^*1.1"},
        // Fields after the thirteenth are ignored; six significant digits.
        {"c*^*8*^*0*^*0.123456789*^*1*^*0*^*0*^*1e-7*^*123456789*^*0*^*1*^*0*^*1.5*^*x*^*y",
         "c*^*8*^*0*^*0.123457*^*1*^*0*^*0*^*1e-07*^*1.23457e+08*^*0*^*1*^*0*^*1.5"},
        // Zoom NaN, zero or negative reads 1.
        {"d*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*nan", "d*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        {"d*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*-3", "d*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        {"d*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0", "d*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        // Fewer than nine fields: what is there is read, the rest is 0.
        {"", "*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
        {"e.jpg*^*2", "e.jpg*^*2*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"},
    };
    for (const auto& c : cases) {
        SingleLayer layer;
        layer.fromString(QString::fromLatin1(c.in));
        EXPECT_EQ(layer.toString(), QString::fromLatin1(c.out)) << c.in;
    }
}

// Field order: name, blendMode, keepOrientation, opacity, three flags starting with enabled, the
// two extra values, invert, the two flips, zoom. A round trip alone would miss two fields swapped
// in both reader and writer, so the members are checked by name here.
TEST(SingleLayer, FieldsLandInTheirPlaces)
{
    SingleLayer l;
    l.fromString(QStringLiteral("n.jpg*^*5*^*1*^*0.75*^*1*^*1*^*1*^*2.5*^*3.5*^*1*^*1*^*0*^*1.25"));
    EXPECT_EQ(l.name, QStringLiteral("n.jpg"));
    EXPECT_EQ(l.blendMode, 5);
    EXPECT_EQ(l.keepOrientation, 1);
    EXPECT_FLOAT_EQ(l.opacity, 0.75f);
    EXPECT_TRUE(l.enabled && l.skipPlacement && l.extraFlag);
    EXPECT_FLOAT_EQ(l.extraValue1, 2.5f);
    EXPECT_FLOAT_EQ(l.extraValue2, 3.5f);
    EXPECT_TRUE(l.invert);
    EXPECT_TRUE(l.flipHorizontal);
    // Field twelve is the one 0 among the last three flags, so a value taken from a neighbouring
    // place would show.
    EXPECT_FALSE(l.flipVertical);
    EXPECT_FLOAT_EQ(l.zoom, 1.25f);
}

TEST(SingleLayer, WritingIgnoresTheLocale)
{
    // Holds the default locale in force now. The default is shared by the whole process, so it is
    // put back at the end; the checks in between are EXPECT, which carry on after a failure, so
    // the restore is reached.
    const QLocale saved;
    // German uses a decimal comma: a conversion that followed the locale would write 0.6 as 0,6.
    QLocale::setDefault(QLocale(QLocale::German));
    SingleLayer l;
    l.fromString(QStringLiteral("x*^*0*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.5"));
    EXPECT_FLOAT_EQ(l.opacity, 0.6f);
    EXPECT_TRUE(l.toString().endsWith(QStringLiteral("*^*1.5")));
    EXPECT_TRUE(l.toString().contains(QStringLiteral("*^*0.6*^*")));
    QLocale::setDefault(saved);
}

TEST(SingleLayer, NameChangesDecideWhetherTheTextureIsFetchedAgain)
{
    SingleLayer l;
    l.fromString(QStringLiteral("dust6_rgb.jpg*^*2*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0"));
    // Set by hand as if a load had succeeded; the calls below show which changes clear it.
    l.textureLoaded = true;
    l.fromString(QStringLiteral("dust6_rgb.jpg*^*1*^*0*^*0.3*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.5"));
    EXPECT_TRUE(l.textureLoaded) << "same name, other fields";
    l.fromString(QStringLiteral("Dust6_rgb.jpg*^*1*^*0*^*0.3*^*1*^*0*^*0*^*0*^*0"));
    EXPECT_FALSE(l.textureLoaded) << "letter case counts";
    l.textureLoaded = true;
    // Setting the name the layer already has keeps the texture; a different name drops it.
    l.setName(QStringLiteral("Dust6_rgb.jpg"));
    EXPECT_TRUE(l.textureLoaded);
    l.setName(QStringLiteral("other.jpg"));
    EXPECT_FALSE(l.textureLoaded);
}

TEST(SingleLayer, NameWithSeparatorIsSplitWhenReadBack)
{
    SingleLayer l;
    // toString writes the name as it stands, without escaping the separator. On reading, the name
    // ends at the first separator, so "name.jpg" lands in the place of the blend mode and the
    // later fields move one place along.
    l.name = QStringLiteral("odd*^*name.jpg");
    const QString text = l.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("odd*^*name.jpg*^*")));
    SingleLayer back;
    back.fromString(text);
    EXPECT_EQ(back.name, QStringLiteral("odd"));
}

TEST(SingleLayer, ZoomIsBoundedBeforeItSizesAnything)
{
    SingleLayer l;
    // The size asked of a texture source grows with the zoom, and an image side times 1e30 would
    // not fit an int.
    l.zoom = 1e30f;
    EXPECT_FLOAT_EQ(l.effectiveZoom(), SingleLayer::kMaxZoom);
    // NaN compares false with everything, so a plain range check can let it through; it has to
    // count as 1.
    l.zoom = std::nanf("");
    EXPECT_FLOAT_EQ(l.effectiveZoom(), 1.0f);
    l.zoom = 0.5f;
    EXPECT_FLOAT_EQ(l.effectiveZoom(), 0.5f);
    // The two zooms part below 1: 0.5 stays 0.5 as the effective zoom but becomes 1 for the
    // texture, while 1.7 passes through unchanged.
    EXPECT_FLOAT_EQ(l.textureZoom(), 1.0f);
    l.zoom = 1.7f;
    EXPECT_FLOAT_EQ(l.textureZoom(), 1.7f);
}

// appendLayer returns the index of the new layer and makes it the active one; -1 means no active
// layer. An appended layer starts enabled although it has no name yet, unlike one read from a
// short text, whose absent enabled field reads 0.
TEST(SingleLayerList, AppendAndClear)
{
    SingleLayerList list;
    EXPECT_EQ(list.activeIndex, -1);
    EXPECT_EQ(list.appendLayer(), 0);
    EXPECT_EQ(list.activeIndex, 0);
    EXPECT_EQ(list.appendLayer(), 1);
    EXPECT_EQ(list.activeIndex, 1);
    EXPECT_TRUE(list.at(0)->enabled);
    EXPECT_TRUE(list.at(0)->name.isEmpty());
    list.clear();
    EXPECT_EQ(list.activeIndex, -1);
    EXPECT_TRUE(list.isEmpty());
}

TEST(SingleLayerList, LoadTexturesFetchesEnabledUnloadedLayersAtTheZoomedSize)
{
    // Three layers: one the source can serve, one whose image it lacks, and one switched off by
    // its fifth field.
    MemoryTextures source;
    source.images[QStringLiteral("frame_rgb.jpg")] = tinyTexture();
    SingleLayerList list;
    list.appendLayer();
    list.appendLayer();
    list.appendLayer();
    list.at(0)->fromString(QStringLiteral("frame_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.5"));
    list.at(1)->fromString(QStringLiteral("missing.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    list.at(2)->fromString(QStringLiteral("frame_rgb.jpg*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0"));
    const QStringList problems = list.loadTextures(IntRect(0, 0, 300, 200), &source);
    ASSERT_EQ(source.requests.size(), 2u) << "disabled layers are never fetched";
    // 300 by 200 at zoom 1.5 is 450 by 300.
    EXPECT_EQ(source.requests[0].second, std::make_pair(450, 300));
    EXPECT_TRUE(list.at(0)->enabled && list.at(0)->textureLoaded);
    EXPECT_FALSE(list.at(1)->enabled) << "a missing texture switches its layer off";
    EXPECT_FALSE(list.at(1)->textureLoaded);
    // The missing texture is the one problem; the disabled layer is passed over without a message.
    EXPECT_EQ(problems.size(), 1);
    // Loaded textures are kept; the failed layer is tried again once its
    // text enables it again.
    list.at(1)->fromString(QStringLiteral("missing.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    list.loadTextures(IntRect(0, 0, 300, 200), &source);
    // One request more than before: the first layer still has its texture and the third is still
    // off, so the second alone is asked for.
    ASSERT_EQ(source.requests.size(), 3u);
    EXPECT_EQ(source.requests[2].first, QStringLiteral("missing.jpg"));
}

TEST(SingleLayerList, OnlyBareTextureNamesAreFetched)
{
    // Names with a slash, a backslash or two dots in a row, and the single dot. "a..b.jpg" has no
    // separator and is refused all the same, so the rule goes by the text of the name.
    const char* refused[] = {"../secret.jpg", "../../etc/passwd",    "/etc/passwd", "sub/dir.jpg",
                             "..\\x.jpg",     "C:\\textures\\a.jpg", "..",          ".",
                             "a..b.jpg"};
    MemoryTextures source;
    for (const char* name : refused) {
        // The source does hold an image under this name, so a layer that ends up switched off was
        // stopped by its name, not by a failed fetch.
        source.images[QString::fromLatin1(name)] = tinyTexture();
        SingleLayerList list;
        list.appendLayer();
        list.at(0)->fromString(QString::fromLatin1(name) + QStringLiteral("*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
        const QStringList problems = list.loadTextures(IntRect(0, 0, 30, 20), &source);
        EXPECT_FALSE(list.at(0)->enabled) << name;
        EXPECT_EQ(problems.size(), 1) << name;
    }
    // Covers all the names of the loop: the refusal comes before the source is asked.
    EXPECT_TRUE(source.requests.empty());
    EXPECT_TRUE(isBareTextureName(QStringLiteral("dust6_rgb.jpg")));
    EXPECT_TRUE(isBareTextureName(QStringLiteral("Light Leak 2.png")));
}

TEST(SingleLayerList, ResolvedTextureFilesStayInsideTheirFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir d(root.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("factory/Textures")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("user/Textures")));
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    const QString factory = d.filePath(QStringLiteral("factory/Textures"));
    const QString user = d.filePath(QStringLiteral("user/Textures"));
    // Each file is in one folder only, so finding b.jpg takes a search that goes on past the first
    // folder.
    touch(factory + QStringLiteral("/a.jpg"));
    touch(user + QStringLiteral("/b.jpg"));
    touch(d.filePath(QStringLiteral("outside.jpg")));
    // The link has a bare name and sits in the user folder, so a check of the name alone would
    // accept it. It is refused because of where it leads.
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("outside.jpg")), user + QStringLiteral("/escape.jpg")));
    const QStringList folders = {factory, user};
    EXPECT_TRUE(
        resolveTextureFile(QStringLiteral("a.jpg"), folders).endsWith(QStringLiteral("factory/Textures/a.jpg")));
    EXPECT_TRUE(resolveTextureFile(QStringLiteral("b.jpg"), folders).endsWith(QStringLiteral("user/Textures/b.jpg")));
    EXPECT_TRUE(resolveTextureFile(QStringLiteral("escape.jpg"), folders).isEmpty()) << "a link out of the folder";
    EXPECT_TRUE(resolveTextureFile(QStringLiteral("../outside.jpg"), folders).isEmpty());
    // This file exists, so the empty result means the absolute path was refused, not that nothing
    // was found.
    EXPECT_TRUE(resolveTextureFile(d.filePath(QStringLiteral("outside.jpg")), folders).isEmpty());
    EXPECT_TRUE(resolveTextureFile(QStringLiteral("none.jpg"), folders).isEmpty());
}

TEST(SingleLayerList, ProcessWideSourceIsUsedByDefault)
{
    auto source = std::make_shared<MemoryTextures>();
    source->images[QStringLiteral("t.jpg")] = tinyTexture();
    // loadTextures without a source argument uses the one set here.
    setTextureSource(source);
    SingleLayerList list;
    list.appendLayer();
    list.at(0)->fromString(QStringLiteral("t.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    EXPECT_TRUE(list.loadTextures(IntRect(0, 0, 10, 10)).isEmpty());
    EXPECT_TRUE(list.at(0)->textureLoaded);
    // Also keeps this source from reaching later tests. With none set, a layer that needs a fetch
    // is switched off. The name changes from t.jpg to u.jpg so that the loaded flag drops and a
    // fetch is due.
    setTextureSource(nullptr);
    list.at(0)->fromString(QStringLiteral("u.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    list.loadTextures(IntRect(0, 0, 10, 10));
    EXPECT_FALSE(list.at(0)->enabled);
}

#include "params/LumetraFilter.h"
#include "params/ParameterRegistry.h"

TEST(SingleLayer, RegisteredDefaultTextsAreFixedPointsAndDisabled)
{
    // The registry outlives the test, so the flag keeps a repeated run in the same process from
    // registering the table again.
    static bool registered = false;
    if (!registered) {
        LumetraFilter::registerProductTable();
        registered = true;
    }
    for (const char* k : {"TBLy", "TDLy", "TLLy"}) {
        const QString text = ParameterRegistry::instance().defaultValue(codeOf(k)).toString();
        ASSERT_FALSE(text.isEmpty()) << k;
        SingleLayer l;
        l.fromString(text);
        // The default is already in the form toString writes, so a layer that is read and written
        // untouched keeps its text exactly.
        EXPECT_EQ(l.toString(), text) << k;
        EXPECT_FALSE(l.enabled) << k;
    }
}
