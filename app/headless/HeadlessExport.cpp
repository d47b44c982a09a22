/*
 * Turns a command-line batch into one exporter run without a window. start() checks the arguments,
 * loads every setting document, hands the looks to the library's items and fixes the save options,
 * and only then attaches this object to the exporter and calls Run. From there control comes back
 * through callbacks: currentImage and failure print to stderr, and FinishedRendering becomes the
 * count line and the finished signal with the exit code. Names that come from outside go through
 * oneLine before they are printed.
 */
#include "app/headless/HeadlessExport.h"

#include "app/shell/RenderPreferenceReader.h"
#include "base/core/PreferenceKeys.h"
#include "base/qt/DescriptorBudget.h"
#include "base/qt/FileNameCodec.h"

#include "library/media/DBManager.h"
#include "params/GeneralFilter.h"
#include "params/MediaParams.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cstdio>

// Apply it once per text: backslashes are escaped too, so a second pass would turn an escaped \n
// into \\n.
QString HeadlessExport::oneLine(const QString& text)
{
    // File names may hold any character but "/" and NUL: a line break or an
    // escape sequence in one would split or rewrite the line that names it.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A low surrogate after a high one is half of a real character, as DC80 is in U+1F480
        // (D83D DC80), and must be copied rather than shown as a byte.
        const bool pairedLow = i > 0 && text.at(i - 1).isHighSurrogate();
        // The unit 0xDCE9 gives 0xE9 after the subtraction and is written as \xe9.
        if (FileNameCodec::isRawByte(c) && !pairedLow) {
            // A byte of a name that is not UTF-8: written as its value, so
            // the terminal gets text and the user can still tell the file.
            out += QStringLiteral("\\x%1").arg(u - 0xDC00, 2, 16, QLatin1Char('0'));
        } else if (u == '\\') {
            // Doubled so that a name holding a backslash and the letter n prints as \\n and cannot
            // be mistaken for a line feed.
            out += QLatin1String("\\\\");
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString HeadlessExport::documentProblemText(const MediaParams::ReadFailure& failure)
{
    using Problem = MediaParams::DocumentProblem;
    // Without a default label, a compiler that checks enum switches can point out a new problem
    // value that has no text yet.
    switch (failure.problem) {
    case Problem::Unreadable: return oneLine(failure.detail);
    case Problem::NotAFile: return tr("it is not a regular file");
    case Problem::TooLarge:
        return tr("it is larger than %1 MB, far more than any setting")
            .arg(MediaParams::kMaxDocumentBytes / (1024 * 1024));
    case Problem::NotXml:
        // The detail is filled in last: each arg call replaces the lowest marker left, so a "%2"
        // inside the detail is not taken for one.
        return tr("it is not well-formed XML (line %1: %2)").arg(failure.line).arg(oneLine(failure.detail));
    case Problem::WideEncoding: return tr("it is written in %1, and settings are UTF-8").arg(failure.detail);
    case Problem::HasDtd: return tr("it holds a document type declaration, which no setting carries");
    case Problem::TooDeep:
        return tr("its elements are nested deeper than %1 levels").arg(MediaParams::kMaxElementDepth);
    case Problem::TooManyAttributes:
        return tr("line %1 holds an element with more than %2 attributes, far more than any setting")
            .arg(failure.line)
            .arg(MediaParams::kMaxAttributes);
    case Problem::TooManyNamespaces:
        return tr("it declares more than %1 XML namespaces (line %2), and no setting declares any")
            .arg(MediaParams::kMaxNamespaceDeclarations)
            .arg(failure.line);
    case Problem::BadKeyid: return tr("line %1 holds a parameter whose keyid is not a number").arg(failure.line);
    case Problem::NoName: return tr("it names no setting (it has no language entry)");
    case Problem::None: break;
    }
    return tr("unknown reason");
}

HeadlessExport::HeadlessExport(Exporter& exporter)
    : m_exporter(exporter)
{
}

// The exporter must outlive this object, since it is called here. Detaching keeps it from holding
// a reporter that no longer exists; it runs even when start() refused the batch.
HeadlessExport::~HeadlessExport()
{
    m_exporter.setReporter(nullptr);
    m_exporter.setSaveOptionsChooser(nullptr);
    m_exporter.setRefuseOverwrite(false);
}

SaveOptions HeadlessExport::savedOptions(const QString& filterName)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.beginGroup(filterName);
    SaveOptions options;
    options.allPictures = false;
    // The default applies only when no suffix was ever saved. A suffix saved as empty stays empty,
    // and start() decides whether that is acceptable.
    options.suffix = settings
                         .value(QLatin1String(Preferences::kSaveFileSuffix),
                                QCoreApplication::translate("SaveDialog", "-") + "Lumetra")
                         .toString();
    // Another folder counts only if the choice is stored, is false and names a folder. A stored
    // false with an empty folder therefore still saves next to the source.
    const bool savedOtherFolder = settings.contains(QLatin1String(Preferences::kSaveToOriginalFolder)) &&
                                  !settings.value(QLatin1String(Preferences::kSaveToOriginalFolder)).toBool() &&
                                  !settings.value(QLatin1String(Preferences::kSaveFolder)).toString().isEmpty();
    options.saveToOriginalFolder = !savedOtherFolder;
    if (savedOtherFolder)
        options.saveFolder = settings.value(QLatin1String(Preferences::kSaveFolder)).toString();
    return options;
}

bool HeadlessExport::start(const QStringList& images, const QStringList& documents, QString& error)
{
    if (documents.isEmpty()) {
        error = tr("A start without interface needs a setting document: -s:<file.f1s>.");
        return false;
    }
    if (images.isEmpty()) {
        error = tr("No image to render.");
        return false;
    }
    // One document serves all images; otherwise document and image pair by position. One for five
    // or three for three passes, three for five is refused.
    if (documents.size() > 1 && documents.size() != images.size()) {
        error = tr("%1 setting documents were given for %2 images.").arg(documents.size()).arg(images.size());
        return false;
    }
    QList<MediaParamsPtr> looks;
    for (const QString& document : documents) {
        // All documents load before any item is changed, so a bad last one leaves the library
        // items as they were.
        auto look = std::make_shared<MediaParams>();
        MediaParams::ReadFailure failure;
        if (!MediaParams::load(document, *look, &failure)) {
            error = tr("Cannot read the setting document %1: %2.").arg(oneLine(document), documentProblemText(failure));
            return false;
        }
        looks.append(look);
    }

    // The importer added one item per image path, in command-line order.
    auto items = std::make_shared<MediaList>();
    const MediaListPtr all = DBManager::instance()->GetItems(1, 0);
    // Stops at the shorter list. looks.at(i) stays in range because, with more than one look,
    // there are as many looks as images.
    for (int i = 0; i < images.size() && i < all->size(); ++i) {
        const MediaItemPtr& item = all->at(i);
        item->SetParams(looks.size() == 1 ? looks.first() : looks.at(i));
        items->append(item);
    }
    // Set before any tellCount call: the count line and the exit code both measure against the
    // items handed over.
    m_count = items->size();

    const QString filterName = GeneralFilter::current ? GeneralFilter::current->filterName() : QString();
    const SaveOptions options = savedOptions(filterName);
    // An empty suffix is refused only beside the originals; with a separate save folder it passes.
    if (options.saveToOriginalFolder && options.suffix.isEmpty()) {
        error = tr("An empty file suffix would replace the originals; set \"Save File Suffix\" or a save folder.");
        return false;
    }
    // A batch run from a script must be repeatable: the same photograph and
    // look give the same file every time, so the grain is not seeded from
    // the clock as it is for interactive renders.
    setRenderPreferenceSource([] {
        // The lambda captures nothing, so it can stay installed after this object is gone.
        RenderPreferences preferences = readRenderPreferences();
        preferences.seed = 0;
        return preferences;
    });
    // A thread that cannot have its descriptor ends the program: with too
    // few free for the batch's threads and one photograph's files, nothing
    // is started.
    const long free = DescriptorBudget::freeNow();
    // A negative count skips this check and the batch goes on.
    if (free >= 0 && free < DescriptorBudget::kLeastForABatch) {
        failure(tr("The limit on open files (ulimit -n %1) leaves %2 free, and a batch needs at least %3.")
                    .arg(DescriptorBudget::limit())
                    .arg(free)
                    .arg(DescriptorBudget::kLeastForABatch));
        tellCount(0);
        // Posted to the event loop so that finished arrives after start() has returned. The result
        // is true because the reason is already printed and the end is told by the signal, not by
        // error.
        QTimer::singleShot(0, this, [this] { emit finished(1); });
        return true;
    }
    m_exporter.setReporter(this);
    m_exporter.setRefuseOverwrite(true);
    // Takes the place of the save dialog. The options are captured by value, since the local ones
    // end with start().
    m_exporter.setSaveOptionsChooser([options](MediaListPtr, MediaListPtr, SaveOptions& chosen) {
        chosen = options;
        return true;
    });
    // Connected before Run, so that even a batch that ends at once is heard.
    connect(&m_exporter, &Exporter::FinishedRendering, this, [this] {
        const int written = m_exporter.writtenCount();
        tellCount(written);
        // Both tests must hold: four of five written gives 1, and so does a full count with a
        // recorded failure.
        emit finished(written == m_count && m_exporter.failedCount() == 0 ? 0 : 1);
    });
    m_exporter.Run(items);
    return true;
}

void HeadlessExport::tellCount(int written) const
{
    std::fprintf(stderr, "%s\n", qPrintable(tr("%1 of %2 images written.").arg(written).arg(m_count)));
}

void HeadlessExport::currentImage(int index, int count, const QString& target)
{
    // The index counts from zero: index 0 of 5 reads "Image 1 of 5".
    const QString progress =
        QCoreApplication::translate("ExportToDiskProgressAbort", "Image %1 of %2").arg(index + 1).arg(count);
    std::fprintf(stderr, "%s: %s\n", qPrintable(progress), qPrintable(oneLine(QFileInfo(target).fileName())));
}

// Escapes the whole message, so callers pass file names raw; an already escaped name would show
// doubled backslashes.
void HeadlessExport::failure(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(oneLine(message)));
}
