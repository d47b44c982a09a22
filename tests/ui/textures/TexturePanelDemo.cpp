// The overlay panel in a window of its own, for the checks with the real
// program: it imports a picture as a border through the chooser and the
// dialog, or shows the panel with the border chooser open.
//   texture_panel_demo import <picture> <zoom>
//       prints "TBLy <layer text>" and "listed <category>: <names>"
//   texture_panel_demo show
//       prints "ready" once the chooser is open
#include "TextureTestSupport.h"

#include "params/LumetraFilter.h"
#include "params/ParameterKeys.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/textures/TextureBrowser.h"
#include "ui/textures/TextureEditDlg.h"
#include "ui/textures/TextureSwitchControl.h"
#include "ui/textures/TextureSwitchPopup.h"
#include "tests/support/QuitOnTerminate.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int importBorder(TextureBrowser& panel, FakeWindow& window, const QString& picture, double zoom)
{
    const TextureBrowser::LayerUi& border = panel.layerUi(TextureBrowser::BorderIndex);
    border.zoomSlider->SetValueAndNotify(zoom);
    TextureSwitchPopup* popup = border.slot->popup();
    QString message;
    whenModal<QFileDialog>([picture](QFileDialog* chooser) {
        chooser->selectFile(picture);
        static_cast<QDialog*>(chooser)->accept();
        whenModal<TextureEditDlg>([](TextureEditDlg* dialog) { dialog->okButton()->click(); });
    });
    popup->onAddTexture();
    const QString text = window.params.value(kKeyBorderLayer);
    say(QStringLiteral("TBLy ") + text);
    const TextureDefPtr chosen = popup->findTextureByFileName(text.section(QStringLiteral("*^*"), 0, 0));
    if (!chosen)
        return 1;
    QStringList names;
    popup->FilterByCategory(chosen->category());
    for (int i = 0; i < popup->iconList()->count(); ++i) {
        if (!popup->iconList()->item(i)->isHidden())
            names << popup->iconList()->item(i)->toolTip();
    }
    say(QStringLiteral("listed %1: %2").arg(chosen->category(), names.join(QStringLiteral(", "))));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quitOnTerminate();
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Lumetra 6"));
    LumetraFilter::registerProductTable();
    const QStringList args = app.arguments();
    const QString mode = args.value(1);

    FakeWindow window;
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("Overlays"));
    auto* layout = new QVBoxLayout(&frame);
    auto* panel = new TextureBrowser(&window);
    window.bind(panel);
    layout->addWidget(panel);
    panel->SetValueWithKey(kKeyTextureProtectCenter, 25);

    if (mode == QLatin1String("import") && args.size() >= 4)
        return importBorder(*panel, window, args.at(2), args.at(3).toDouble());
    if (mode != QLatin1String("show"))
        return 2;

    // A border, a texture and a light effect of the factory library, switched on.
    for (int key : {int(kKeyBorderLayer), int(kKeyTexturesLayer), int(kKeyLightLeakLayer)}) {
        const TextureBrowser::LayerUi& ui = panel->layerUi(key == kKeyBorderLayer     ? TextureBrowser::BorderIndex
                                                           : key == kKeyTexturesLayer ? TextureBrowser::TextureIndex
                                                                                      : TextureBrowser::LeakIndex);
        if (ui.slot->shownTexture()) {
            QString text = ui.slot->shownTexture()->layerConfig(key);
            QStringList fields = text.split(QStringLiteral("*^*"));
            if (fields.size() > 4)
                fields[4] = QStringLiteral("1");
            panel->SetValueWithKey(key, fields.join(QStringLiteral("*^*")));
        }
    }
    frame.move(10, 10);
    frame.show();
    QTimer::singleShot(700, [&] {
        TextureSwitchControl* slot = panel->layerUi(TextureBrowser::BorderIndex).slot;
        slot->OnChangeTextureClicked();
        TextureSwitchPopup* popup = slot->popup();
        QTimer::singleShot(600, [popup] {
            // Hover the second thumbnail: the preview a user sees.
            if (popup->iconList()->count() > 1)
                popup->OnListItemEntered(popup->iconList()->item(1));
            say(QStringLiteral("ready"));
        });
    });
    return app.exec();
}
