/*
 * Checks what the about box shows and which mouse clicks close it. Both tests look up the labels
 * by object name through one helper. The click test runs a table and builds a new box for each
 * row, because a box that has closed keeps its result and would spoil the next row.
 */
#include "app/shell/AboutBox.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The names must match the object names set inside the box: findChild gives null for an unknown
// one, and callers use the result at once.
AboutBoxLabel* label(AboutBox& box, const char* name)
{
    return box.findChild<AboutBoxLabel*>(QLatin1String(name));
}

TEST(AboutBoxTest, ShowsVersionsAndWrapsTheNotice)
{
    AboutBox box;
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(label(box, "AboutVersion")->text(), "Product Version: <b>6.0.0 x64 Release</b>");
    EXPECT_EQ(label(box, "AboutQtVersion")->text(), QStringLiteral("Qt Version: <b>%1</b>").arg(QT_VERSION_STR));
    EXPECT_FALSE(label(box, "AboutPicture")->pixmap(Qt::ReturnByValue).isNull()) << "the built-in picture";
    EXPECT_TRUE(label(box, "AboutNotice")->wordWrap());
}

TEST(AboutBoxTest, OnlyAWholeLeftClickCloses)
{
    struct Case
    {
        const char* target; // a label, or "" for the box itself
        Qt::MouseButton button;
        bool press;
        bool closes;
    };
    const Case cases[] = {
        {"AboutVersion", Qt::LeftButton, true, true},
        {"AboutPicture", Qt::LeftButton, true, true},
        {"", Qt::LeftButton, true, true},
        {"AboutNotice", Qt::RightButton, true, false},
        {"", Qt::MiddleButton, true, false},
        {"AboutQtVersion", Qt::LeftButton, false, false},
        {"", Qt::LeftButton, false, false},
    };
    for (const Case& c : cases) {
        AboutBox box;
        box.show();
        QWidget* target = *c.target ? static_cast<QWidget*>(label(box, c.target)) : &box;
        const QPoint point = *c.target ? target->rect().center() : QPoint(1, 1);
        // Rows with press false send a lone release, which must leave the box open: closing takes
        // both halves of the click on the same target.
        if (c.press)
            QTest::mousePress(target, c.button, Qt::NoModifier, point);
        QTest::mouseRelease(target, c.button, Qt::NoModifier, point);
        // A new QDialog's result is Rejected, so Accepted can only come from this click.
        EXPECT_EQ(box.result() == QDialog::Accepted, c.closes) << c.target << " " << int(c.button) << " " << c.press;
        EXPECT_EQ(box.isVisible(), !c.closes);
    }
}

} // namespace
