/*
 * Checks the question about usage data: the dialog that asks it, the choice of page by language
 * and the storing of the answer. The three parts are tested apart from each other, and only the
 * last one touches the QSettings store.
 */
#include "ui/product/UsageConsent.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(UsageConsentTest, TheDialogWaitsForAnAnswer)
{
    // Made without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QDialog> dialog(UsageConsent::makeConsentDialog(nullptr));
    EXPECT_EQ(dialog->minimumSize(), QSize(400, 300));
    EXPECT_EQ(dialog->maximumSize(), QSize(400, 300));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog->findChild<QLabel*>("ConsentPage")->text().contains("Product Improvement Program"));
    dialog->show();
    // By default QDialog turns both Escape and close() into a rejection. Here both must be
    // ignored, so that leaving the question cannot pass for an answer.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "Escape does not answer";
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "closing does not answer";
    QTest::mouseClick(dialog->findChild<QPushButton*>("ConsentDecline"), Qt::LeftButton);
    // A new dialog's result is Rejected already, so it is the hiding that shows the button worked.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST(UsageConsentTest, ThePageIsTheFirstLanguageThatHasOne)
{
    struct Case
    {
        QStringList languages;
        const char* expected; // a text of the page; null: empty page
    };
    // Languages are tried in order. fr-FR has no page, so en-US after it is used; en-GB alone does
    // not fall back to en-US and gives an empty page. An underscore, as in ja_JP, is accepted, and
    // C gives the English text.
    const Case cases[] = {
        {{"en-GB"}, nullptr},
        {{"fr-FR", "en-US"}, "Would you like to participate in our Product Improvement Program?"},
        {{"ja_JP", "en-US"}, "\u88fd\u54c1"},
        {{"C"}, "Would you like to participate"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        const QString page = UsageConsent::consentPageText(c.languages);
        if (!c.expected)
            EXPECT_TRUE(page.isEmpty()) << qPrintable(c.languages.join(' '));
        else
            EXPECT_TRUE(page.contains(QString::fromUtf8(c.expected)))
                << qPrintable(c.languages.join(' ') + ": " + page);
        EXPECT_FALSE(page.contains('\n')) << "lines are joined";
        EXPECT_FALSE(page.startsWith(QChar(0xfeff))) << "no byte-order mark";
    }
}

TEST(UsageConsentTest, AnswersAreStored)
{
    // Removed first, so that the value read below can only come from storeAnswer. A refusal is
    // stored as false and not by removing the key.
    QSettings().remove("FilterDialog/AnalyticsEnabled");
    UsageConsent::storeAnswer(true);
    EXPECT_EQ(QSettings().value("FilterDialog/AnalyticsEnabled"), QVariant(true));
    UsageConsent::storeAnswer(false);
    EXPECT_EQ(QSettings().value("FilterDialog/AnalyticsEnabled"), QVariant(false));
}

} // namespace
