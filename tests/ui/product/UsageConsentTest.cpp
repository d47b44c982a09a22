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
    std::unique_ptr<QDialog> dialog(UsageConsent::makeConsentDialog(nullptr));
    EXPECT_EQ(dialog->minimumSize(), QSize(400, 300));
    EXPECT_EQ(dialog->maximumSize(), QSize(400, 300));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog->findChild<QLabel*>("ConsentPage")->text().contains("Product Improvement Program"));
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "Escape does not answer";
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "closing does not answer";
    QTest::mouseClick(dialog->findChild<QPushButton*>("ConsentDecline"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST(UsageConsentTest, AnswersAreStored)
{
    QSettings().remove("FilterDialog/AnalyticsEnabled");
    UsageConsent::storeAnswer(true);
    EXPECT_EQ(QSettings().value("FilterDialog/AnalyticsEnabled"), QVariant(true));
    UsageConsent::storeAnswer(false);
    EXPECT_EQ(QSettings().value("FilterDialog/AnalyticsEnabled"), QVariant(false));
}

} // namespace
