// FOR TESTS ONLY. A panel with one of each parameter control, for the
// screenshot and real-pointer check of screenshot-panel.sh. Every
// ValueChanged and AddUndoStep is printed on stdout as the window would
// hear it; "ready" and the Amount slider's on-screen geometry are printed
// once the panel is shown.
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/ParameterRegistry.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/ColorConverterControl.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RandomSeedControl.h"
#include "ui/controls/RotationControl.h"
#include "ui/panels/VxRollUpControl.h"
#include "tests/support/QuitOnTerminate.h"

#include <QApplication>
#include <QPalette>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The window shows its parameter set with each control's signals blocked.
void show(ParameterControl* control)
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    // A section without a switch has no keys, so the loop does nothing for it.
    for (int key : control->GetKeys()) {
        const bool was = control->blockSignals(true);
        control->SetValueWithKey(key, registry.defaultValue(key));
        control->blockSignals(was);
    }
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::WindowText, QColor(0xd8, 0xd8, 0xd8));
    p.setColor(QPalette::Base, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Button, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Highlight, QColor(0x5a, 0x8a, 0xc8));
    // setColor() without a group fills the active, inactive and disabled groups alike, so these
    // two calls must follow the plain WindowText and Text ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
}

} // namespace

// Prints the undo steps: a small receiver, since the signal has no arguments.
class UndoPrinter : public QObject
{
    Q_OBJECT
public slots:
    void print()
    {
        // sender() is set only while a signal is being delivered, so print() must not be called
        // directly. The object name given in main() tells the controls apart.
        std::printf("AddUndoStep %s\n", qPrintable(sender()->objectName()));
        // A piped stdout is buffered in blocks; without the flush a reading script would get the
        // line late.
        std::fflush(stdout);
    }
};

int main(int argc, char** argv)
{
    // Sections load their expanded state from QSettings. Pointing the configuration at an empty
    // temporary directory, before any settings are opened, makes expandedByDefault decide and
    // keeps the demo out of the user's own files. Declared first, the directory is removed last.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    quitOnTerminate();
    // A default-constructed QSettings takes its file name from these two, so they are set before
    // the first section is built.
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Lumetra 6"));
    // Fusion paints from the palette, where a native desktop style may ignore parts of it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    // show() reads the defaults from the registry, so the registration has to come before it.
    LumetraFilter::registerProductTable();
    // Declared before the window, so it outlives the controls connected to it.
    UndoPrinter undo;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumetra controls"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(6, 6, 6, 6);

    RollUpOptions basicOptions;
    basicOptions.expandedByDefault = true;
    basicOptions.hasSwitch = true;
    basicOptions.switchKey = fourCharCode("BScn");
    basicOptions.switchToolTip = QStringLiteral("Enable Basic processing");
    auto* basic = new VxRollUpControl(QStringLiteral("Basic"), QStringLiteral("Basic"), nullptr, basicOptions);
    basic->setObjectName(QStringLiteral("Basic"));

    // One width, measured over both labels, is passed to both sliders so that their label columns
    // match.
    const int labelWidth = labelColumnWidth({QStringLiteral("Amount"), QStringLiteral("Push")});
    auto* amount = new IntSliderControl(fourCharCode("BKmb"), QStringLiteral("Amount"), QStringLiteral("Bokeh amount"),
                                        0, 100, labelWidth);
    amount->setObjectName(QStringLiteral("Amount"));
    auto* push = new DoubleSliderControl(fourCharCode("BWpu"), QStringLiteral("Push"),
                                         QStringLiteral("Push processing"), -2, 2, 0.5, 0, 0.1, labelWidth);
    push->setObjectName(QStringLiteral("Push"));
    auto* inverted = new CheckboxControl(fourCharCode("BKse"), QStringLiteral("Inverted Selection"),
                                         QStringLiteral("Blur the selection instead"));
    inverted->setObjectName(QStringLiteral("Inverted"));
    auto* film = new ListBoxControl(fourCharCode("FiMO"), QStringLiteral("Film Type"),
                                    QStringLiteral("Colour film or black and white"));
    // The entries must be in place before show() runs, because the list can select only what it
    // holds.
    film->AddItem(kModeColorFilm, QStringLiteral("Color Film"));
    film->AddItem(kModeBlackAndWhite, QStringLiteral("Black & White"));
    film->setObjectName(QStringLiteral("Film"));
    auto* seed = new RandomSeedControl(fourCharCode("RndS"), 0);
    seed->setObjectName(QStringLiteral("Seed"));
    auto* rotation = new RotationControl(fourCharCode("BKro"), QStringLiteral("Rotation"),
                                         QStringLiteral("Rotation of the aperture opening"), false);
    rotation->setObjectName(QStringLiteral("Rotation"));
    // The element type is spelled out because a braced list of different pointer types has no
    // common type to deduce.
    for (ParameterControl* c : std::initializer_list<ParameterControl*>{amount, push, inverted, film, seed, rotation})
        basic->AddWidget(c);
    // The reset button of Basic passes over the film type and resets the other controls.
    basic->ExcludeFromReset(film);

    RollUpOptions bwOptions;
    bwOptions.expandedByDefault = true;
    auto* bw = new VxRollUpControl(QStringLiteral("B&W Conversion"), QStringLiteral("BW"), nullptr, bwOptions);
    bw->setObjectName(QStringLiteral("BW"));
    auto* converter = new ColorConverterControl(fourCharCode("BWcc"));
    converter->setObjectName(QStringLiteral("Converter"));
    bw->AddWidget(converter);

    RollUpOptions closedOptions;
    closedOptions.hasSwitch = true;
    closedOptions.switchKey = fourCharCode("BKen");
    auto* closed = new VxRollUpControl(QStringLiteral("Bokeh"), QStringLiteral("Bokeh"), nullptr, closedOptions);
    closed->setObjectName(QStringLiteral("Bokeh"));
    closed->AddWidget(new IntSliderControl(fourCharCode("BKcr"), QStringLiteral("Creamy"), QString(), 0, 100, 0));

    // The sections were created without a parent; the layout is already installed on the window,
    // which therefore becomes their owner here.
    for (VxRollUpControl* section : {basic, bw, closed})
        column->addWidget(section);
    // Takes up the spare height, so collapsed sections stay at the top instead of spreading out.
    column->addStretch();

    // Connecting before show() does not print the defaults, because show() blocks the signals of
    // the control it fills.
    for (ParameterControl* c : std::initializer_list<ParameterControl*>{basic, amount, push, inverted, film, seed,
                                                                        rotation, bw, converter, closed}) {
        QObject::connect(c, &ParameterControl::ValueChanged, [](int key, QVariant value) {
            std::printf("ValueChanged %s %s\n", qPrintable(fourCharCodeText(key)), qPrintable(value.toString()));
            std::fflush(stdout);
        });
        QObject::connect(c, SIGNAL(AddUndoStep()), &undo, SLOT(print()));
        show(c);
    }

    window.resize(420, 760);
    window.move(0, 0);
    window.show();
    // Waits half a second inside the event loop so that the window is placed and laid out before
    // positions are read. Capturing by reference holds because main() stays in exec() until the
    // application quits.
    QTimer::singleShot(500, [&] {
        CustomSlider* slider = amount->Slider();
        const QPoint from = slider->mapToGlobal(slider->PointForValue(0));
        const QPoint to = slider->mapToGlobal(slider->PointForValue(50));
        // Prints the screen x and y of value 0, then the x of value 50, half way along the 0 to
        // 100 range. "ready" follows in the same write, so a reader that waits for it already has
        // the slider line.
        std::printf("slider %d %d %d\nready\n", from.x(), from.y(), to.x());
        std::fflush(stdout);
    });
    return app.exec();
}

#include "ControlsDemo.moc"
