/*
 * Shows the installer window once for each language and judges the licence page's scroll bar first
 * by its numbers, then by its pixels. The style is asked where the thumb lies, and a grab of the
 * bar is sampled there and below it, so the geometry has to hold before the grey levels mean
 * anything.
 */
#include "WizardTestSupport.h"

#include "setup/engine/SetupStrings.h"
#include "setup/wizard/InstallerWindow.h"

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBrowser>

#include <gtest/gtest.h>

// The licence on its first show: the text is at its start, and the scroll
// bar says so, with a thumb that stands out from its groove at the top.
namespace {

TEST(LicenseViewTest, TheThumbStandsDarkAtTheTopOfALightGroove)
{
    setupTestsApp();
    LanguageGuard guard;
    for (const char* language : {"en-us", "ja-jp"}) {
        SCOPED_TRACE(language);
        SetupStrings::SelectLanguage(QString::fromLatin1(language));
        SetupSandbox s;
        const HeadlessOptions options = optionsFor(s);
        InstallerWindow window(options);
        window.show();
        // Layout work may still be queued after show(); the bar's visibility and range are read
        // once those events have run.
        QCoreApplication::processEvents();
        auto* text = window.page(StateLicense)->findChild<QTextBrowser*>(QStringLiteral("licenceText"));
        ASSERT_NE(text, nullptr);
        QScrollBar* bar = text->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        ASSERT_GT(bar->maximum(), 0) << "the licence should need scrolling";
        EXPECT_EQ(bar->value(), 0);
        // QScrollBar's own initStyleOption is protected, so the option is filled from the bar's
        // public values.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect thumb =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        ASSERT_FALSE(thumb.isEmpty());
        EXPECT_LT(thumb.top(), bar->height() / 4) << "the thumb should stand at the top";
        ASSERT_LT(thumb.bottom() + 4, bar->height()) << "no groove shows below the thumb";
        const QImage shot = bar->grab().toImage();
        const int x = bar->width() / 2;
        const int inThumb = qGray(shot.pixel(x, thumb.center().y()));
        // Halfway from the thumb to the bar's end: a thumb bottom of 59 and a height of 300 sample
        // row 179.
        const int belowThumb = qGray(shot.pixel(x, (thumb.bottom() + bar->height()) / 2));
        EXPECT_LT(inThumb + 40, belowThumb) << "thumb " << inThumb << ", groove below it " << belowThumb;
    }
}

} // namespace
