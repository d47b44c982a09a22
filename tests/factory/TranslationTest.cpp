#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

// Started from the build tree without LUMETRA_FACTORY_DIR, the program finds
// the factory folder built beside it and, under a Japanese locale, speaks
// Japanese from the compiled catalogue there.
TEST(FactoryTranslation, TheProgramSpeaksJapaneseUnderAJapaneseLocale)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString photo = home.filePath("photo.jpg");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    const struct
    {
        const char* locale;
        const char* expected;
    } cases[] = {{"ja_JP.UTF-8", "画面なしで起動するには設定ファイルが必要です"},
                 {"C.UTF-8", "A start without interface needs a setting document"}};
    for (const auto& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("LUMETRA_FACTORY_DIR");
        env.remove("LANGUAGE");
        env.insert("LC_ALL", c.locale);
        env.insert("LANG", c.locale);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(LUMETRA_PROGRAM, {"-no-ui", photo}); // no setting document
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_NE(program.exitCode(), 0);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.expected))) << c.locale << ": " << errors.toStdString();
    }
}

// The File menu names Remove's shortcut from our own catalogue: Qt's
// Japanese one spells the key "Backspae".
TEST(FactoryTranslation, TheRemoveShortcutIsNamedInOurOwnJapanese)
{
    QTranslator ours;
    ASSERT_TRUE(ours.load(QStringLiteral(LUMETRA_FACTORY_BUILD_DIR "/Lumetra 6_ja.qm")));
    const QString named = ours.translate("FilterWindow", "Backspace", "key name");
    EXPECT_EQ(named.toStdString(), "BackSpace");
}

// Removing photographs from the browser takes them off the list and leaves
// their files: the Japanese question and menu item say so, where 削除
// (delete) read as deleting the files.
TEST(FactoryTranslation, RemovingPhotographsIsTakingThemOffTheList)
{
    QTranslator ours;
    ASSERT_TRUE(ours.load(QStringLiteral(LUMETRA_FACTORY_BUILD_DIR "/Lumetra 6_ja.qm")));
    const struct
    {
        const char* context;
        const char* source;
        const char* japanese;
    } cases[] = {
        {"MainScene", "Remove Selected", "選択した画像を一覧から外す"},
        {"MainScene", "Are you sure you want to remove the selected images?",
         "選択した画像を一覧から外してもよろしいですか？"},
        {"FilterWindow", "&Remove", "一覧から外す(&R)"},
    };
    for (const auto& c : cases) {
        const std::string japanese = ours.translate(c.context, c.source).toStdString();
        EXPECT_EQ(japanese, c.japanese) << c.source << " reads " << japanese;
    }
}
