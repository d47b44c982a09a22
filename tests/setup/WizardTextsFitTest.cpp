#include "WizardTestSupport.h"

#include "setup/engine/SetupStrings.h"
#include "setup/wizard/InstallerWindow.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

// Every text of every wizard page, in English and in Japanese, fits the
// control that shows it: nothing is cut at an edge.
namespace {

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 \"%2\" (%3x%4)").arg(w->objectName(), text).arg(w->width()).arg(w->height());
}

// The size the font needs for text laid out on one line, as the
// control's painting lays it out (fallback fonts for Japanese included).
QSize needed(const QWidget* w, const QString& text, int flags = 0)
{
    return QFontMetrics(w->font()).boundingRect(QRect(0, 0, 10000, 10000), flags, text).size();
}

QString cutUnless(const QWidget* w, const QString& text, const QRect& room, const QSize& size)
{
    if (size.width() <= room.width() && size.height() <= room.height())
        return {};
    return describe(w, text) + QStringLiteral(" needs %1x%2 in %3x%4")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(room.width())
                                   .arg(room.height());
}

// Why the text of w is cut, or "".
QString cutOf(const QWidget* w)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        // Where the style draws the text: inside the bevel of a push
        // button, beside the indicator of a check box.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
        const QRect room = button->style()->subElementRect(
            box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        return cutUnless(w, button->text(), room, needed(w, button->text(), Qt::TextShowMnemonic));
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap()) {
            const int height = label->heightForWidth(label->width());
            return cutUnless(w, label->text(), label->rect(), QSize(label->width(), height));
        }
        QString plain = label->text();
        if (Qt::mightBeRichText(plain)) {
            QTextDocument document;
            document.setHtml(plain);
            plain = document.toPlainText();
        }
        return cutUnless(w, plain, label->contentsRect(), needed(w, plain));
    }
    return {};
}

// The texts of the frame and of the page shown, each checked where it is.
QStringList cutsOf(InstallerWindow& window, int state)
{
    QStringList cuts;
    QList<QWidget*> widgets{window.titleText(), window.nextButton(), window.backButton(), window.customButton()};
    if (QWidget* page = window.page(state)) {
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->isVisibleTo(page))
                widgets.append(w);
        }
    }
    for (QWidget* w : widgets) {
        const QString cut = cutOf(w);
        if (!cut.isEmpty())
            cuts.append(cut);
    }
    return cuts;
}

// Where two visible controls of the window lie over each other: the one on
// top takes the other's clicks. The frame's own controls and every control
// of the page shown, in window coordinates.
QStringList overlapsOf(InstallerWindow& window, int state)
{
    QList<QWidget*> controls = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (QWidget* page = window.page(state))
        controls += page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QList<QPair<QWidget*, QRect>> shown;
    for (QWidget* w : controls) {
        if (w->isVisibleTo(&window) && !qobject_cast<AnchoredPage*>(w))
            shown.append({w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size())});
    }
    QStringList overlaps;
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            // The title's 30 pixels reach 5 into the page area, over the
            // empty top rows of the pages' pictures: nothing there to click.
            auto isPair = [&](const QWidget* a, const QWidget* b) {
                return a == window.titleText() && qobject_cast<const PngControl*>(b);
            };
            const bool titleOverPicture =
                isPair(shown[i].first, shown[j].first) || isPair(shown[j].first, shown[i].first);
            if (shown[i].second.intersects(shown[j].second) && !titleOverPicture)
                overlaps.append(QStringLiteral("%1 %2,%3 %4x%5 lies over %6 %7,%8 %9x%10")
                                    .arg(shown[i].first->objectName())
                                    .arg(shown[i].second.x())
                                    .arg(shown[i].second.y())
                                    .arg(shown[i].second.width())
                                    .arg(shown[i].second.height())
                                    .arg(shown[j].first->objectName())
                                    .arg(shown[j].second.x())
                                    .arg(shown[j].second.y())
                                    .arg(shown[j].second.width())
                                    .arg(shown[j].second.height()));
        }
    }
    return overlaps;
}

TEST(WizardTextsFitTest, EveryTextOfEveryPageFitsInBothLanguages)
{
    setupTestsApp();
    LanguageGuard guard;
    const int states[] = {StateLicense, StateChooseHost, StateCustomInstall, StateShortcuts, StateHostRunning,
                          StateInstall, StateComplete,   StateError,         StateNotAdmin};
    for (const char* language : {"en-us", "ja-jp"}) {
        SCOPED_TRACE(language);
        SetupStrings::SelectLanguage(QString::fromLatin1(language));
        SetupSandbox s;
        // Hosts of both bitnesses: the 32-bit one is listed with its reason.
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        s.seedHost(QStringLiteral("60.0"), s.root() + QStringLiteral("/opt/editor32/Plug-ins"), 1);
        const HeadlessOptions options = optionsFor(s);
        InstallerWindow window(options);
        window.enableCustomInstall();
        window.show();
        int from = window.stateController().GetState();
        for (int state : states) {
            SCOPED_TRACE(state);
            window.OnStateChanged(from, state);
            from = state;
            QCoreApplication::processEvents();
            if (state == StateInstall) {
                // Every text the progress label shows while the install runs.
                QLabel* label = window.progressView()->label();
                const QStringList texts{LoadResString(IdsInstallingRuntime),
                                        LoadResString(IdsRuntime64),
                                        LoadResString(IdsRuntimePackagesInstalling).arg(QStringLiteral("libc6")),
                                        LoadResString(IdsInstallingFile),
                                        QStringLiteral("Textures/Film Edge_rgb.jpg"),
                                        QStringLiteral("done")};
                for (const QString& text : texts) {
                    label->setText(text);
                    const QString cut = cutOf(label);
                    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut);
                }
                label->clear();
            }
            const QStringList cuts = cutsOf(window, state);
            EXPECT_TRUE(cuts.isEmpty()) << qPrintable(cuts.join(QLatin1Char('\n')));
            const QStringList overlaps = overlapsOf(window, state);
            EXPECT_TRUE(overlaps.isEmpty()) << qPrintable(overlaps.join(QLatin1Char('\n')));
        }
    }
}

// The completion text, and the one after a partial uninstall, leave no
// line of one or two characters at their label's width, nor where a
// desktop font a tenth larger or a quarter smaller puts the breaks (the X
// server's default Japanese font of the window checks is about a quarter
// smaller than the offscreen one).
TEST(WizardTextsFitTest, TheCompletionTextLeavesNoCharactersAloneOnALine)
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
        window.OnStateChanged(window.stateController().GetState(), StateComplete);
        QCoreApplication::processEvents();
        auto* text = window.page(StateComplete)->findChild<QLabel*>(QStringLiteral("completionText"));
        ASSERT_NE(text, nullptr);
        const int width = text->contentsRect().width();
        ASSERT_GT(width, 300);
        for (int w = width * 9 / 10; w <= width * 4 / 3; w += 2) {
            for (const QString& html : {text->text(), LoadResString(IdsUninstallPartlyText)}) {
                QTextDocument document;
                document.setDefaultFont(text->font());
                document.setDocumentMargin(0);
                document.setHtml(html);
                document.setTextWidth(w);
                for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                    document.documentLayout()->blockBoundingRect(block); // lays the block out
                    const QTextLayout* layout = block.layout();
                    for (int i = 0; i < layout->lineCount(); ++i) {
                        const QTextLine line = layout->lineAt(i);
                        QString shown = block.text().mid(line.textStart(), line.textLength()).trimmed();
                        shown.remove(QChar::LineSeparator);
                        EXPECT_GT(shown.size(), 2) << "at " << w << " px: \"" << qPrintable(shown) << "\" alone in \""
                                                   << qPrintable(block.text()) << "\"";
                    }
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(WizardTextsFitTest, TheWindowOpensCentredOnTheScreen)
{
    setupTestsApp();
    SetupSandbox s;
    const HeadlessOptions options = optionsFor(s);
    InstallerWindow window(options);
    window.show();
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(screen.width(), window.width());
    const QPoint offset = window.frameGeometry().center() - screen.center();
    const QRect frame = window.frameGeometry();
    EXPECT_LE(offset.manhattanLength(), 1)
        << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y() << " on " << screen.width()
        << "x" << screen.height() << " at " << screen.x() << "," << screen.y();
}

} // namespace
