/*
 * Renders one drawn scene through all factory looks in a single run of the program and compares
 * the results by hash. The scene is saved once per look under a numbered name, and that number
 * ties together the input picture, the preset argument and the result file.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// A small scene with a sky, skin-like and saturated patches and a grey ramp,
// so that colour, tone, grain and frame changes all show.
QImage scene()
{
    // A new QImage has undefined pixels, so the bands must cover it fully: 80 + 40 + 40 rows make
    // 160, and six patches of 40 make 240 columns.
    QImage image(240, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 80);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(1, QColor(235, 220, 190));
    p.fillRect(0, 0, 240, 80, sky);
    const QColor patches[] = {QColor(200, 60, 40), QColor(230, 170, 130), QColor(60, 150, 70),
                              QColor(40, 90, 170), QColor(240, 200, 40),  QColor(140, 70, 150)};
    for (int i = 0; i < 6; ++i)
        p.fillRect(i * 40, 80, 40, 40, patches[i]);
    QLinearGradient ramp(0, 0, 240, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(0, 120, 240, 40, ramp);
    return image;
}

} // namespace

// Every look renders the scene differently from every other look: a look
// that repeats another, or a variant whose change the renderer ignores,
// shows up as two equal pictures.
TEST(FactoryLooks, NoTwoLooksRenderAlike)
{
    const QString looks = QStringLiteral(LUMETRA_FACTORY_BUILD_DIR "/Lumetra");
    const QStringList files = QDir(looks).entryList({"*.f1s"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 476);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage source = scene();
    QStringList arguments{"-no-ui"};
    for (int i = 0; i < files.size(); ++i) {
        // Padding to three digits keeps name order equal to index order; unpadded, look10 would
        // sort before look2, and picture i might no longer belong to files[i].
        const QString image = dir.filePath(QStringLiteral("look%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(source.save(image, "JPEG", 95));
        arguments << QStringLiteral("-s:") + looks + "/" + files[i];
    }
    arguments << dir.path();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and configuration point into the temporary folder, so the user's own settings neither
    // affect the run nor get changed by it.
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("LUMETRA_FACTORY_DIR", LUMETRA_FACTORY_BUILD_DIR);
    program.setProcessEnvironment(env);
    program.start(LUMETRA_PROGRAM, arguments);
    // Five minutes for the whole batch, not for each picture.
    ASSERT_TRUE(program.waitForFinished(300000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    std::map<QByteArray, QString> seen;
    for (int i = 0; i < files.size(); ++i) {
        const QImage result(dir.filePath(QStringLiteral("look%1-Lumetra.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_FALSE(result.isNull()) << files[i].toStdString();
        // Rows of 32-bit pixels have no padding bytes, so the hash depends on the pixels alone.
        const QImage pixels = result.convertToFormat(QImage::Format_RGB32);
        const QByteArray hash = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(pixels.constBits()), int(pixels.sizeInBytes())),
            QCryptographicHash::Sha1);
        // emplace keeps an existing entry, so on a repeat the iterator points to the earlier look,
        // which the message names.
        const auto [it, fresh] = seen.emplace(hash, files[i]);
        EXPECT_TRUE(fresh) << files[i].toStdString() << " renders like " << it->second.toStdString();
    }
}
