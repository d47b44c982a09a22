/*
 * Builds the widgets of the overlay panel and connects them to the handlers that keep the layer
 * states. The registered default texts are loaded first, then one group box per layer is made from
 * them, and after that the sliders receive their starting values, with signals already connected.
 * The protection controls follow below the groups. Widgets that a layer does not have stay null,
 * and the handlers test for that.
 */
#include "ui/textures/TextureBrowser.h"

#include "library/exchange/InterfaceFont.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/panels/SectionRules.h"
#include "ui/textures/ITextureBrowserWindow.h"
#include "ui/textures/TextureSwitchControl.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Qt draws the second picture by itself when the button is disabled, so setLayerWidgetsEnabled has
// no icons to change.
QIcon twoStateIcon(const QString& active, const QString& disabled)
{
    QIcon icon;
    icon.addFile(active, QSize(), QIcon::Normal);
    icon.addFile(disabled, QSize(), QIcon::Disabled);
    return icon;
}

} // namespace

// Expects the layer keys to be set, and is meant to run once, from the constructor, since it
// creates the panel's layout.
void TextureBrowser::buildUi()
{
    const QString opacityText = tr("Opacity");
    const QString opacityTip = tr("Make the texture more or less visible");
    const QString protectText = tr("Protect");
    const QString protectTip = tr("Increase the protection amount to reduce the influence of light effects and "
                                  "textures on the image");
    const QString locationText = tr("Protect Location:");
    const QString locationTip =
        tr("Protect an area by clicking this button and then selecting a point in the preview area");
    const QString zoomText = tr("Zoom");
    const QString zoomTip = tr("Resize the texture to move it away from image content that you want visible");

    const ParameterRegistry& registry = ParameterRegistry::instance();
    // Must come before the groups are built, because buildLayerGroup copies the zoom of the
    // default layer into ui.zoom. Starting from a fresh SingleLayer means that nothing is left
    // over from an earlier state.
    for (LayerUi& ui : layers) {
        ui.layer = SingleLayer();
        ui.layer.fromString(registry.defaultValue(ui.key).toString());
    }

    // The layout belongs to the panel, so widgets added to it become the panel's children and are
    // deleted with it. That is why the protection slider can be created without a parent.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(7);
    layout->setContentsMargins(0, 0, 0, 0);

    // One width is measured for all sliders, so their labels line up across the groups. A panel
    // without a window uses the free function instead of the window's own rule.
    const int labelWidth = window ? window->labelColumnWidth({opacityText, protectText, zoomText})
                                  : textureLabelColumnWidth({opacityText, protectText, zoomText});

    buildLayerGroup(BorderIndex, tr("Border"), tr("Choose a border"), QStringLiteral("Border"),
                    tr("Randomly choose a similar border"), labelWidth);
    buildLayerGroup(LeakIndex, tr("Light Effect"), tr("Choose a light leak effect"), QStringLiteral("LightLeak"),
                    tr("Randomly choose a similar light leak effect"), labelWidth);
    buildLayerGroup(TextureIndex, tr("Texture"), tr("Choose a texture effect"), QStringLiteral("DustScratch"),
                    tr("Randomly choose a similar effect"), labelWidth);
    for (const LayerUi& ui : layers) {
        layout->addWidget(ui.group);
        layout->addWidget(makeSeparatorLine());
    }

    // The sliders are filled in a second pass, when their signals are connected, so a value they
    // notify runs through zoomChanged or opacityChanged and reaches the layer state.
    for (const LayerUi& ui : layers) {
        DoubleSliderControl* zoom = ui.zoomSlider;
        // The loop variable is const, so the position is worked out from the address to reach the
        // writable element: the entry at layers + 2 gives 2.
        const int index = int(&ui - layers);
        zoom->SetValueAndNotify(double(ui.layer.zoom));
        zoom->SetFallbackDefault(double(ui.layer.zoom));
        if (IntSliderControl* opacity = ui.opacitySlider) {
            // Read before 100 is notified below, because opacityChanged then overwrites the
            // layer's opacity with 1. A default layer with opacity 0.5 gives a fallback of 50
            // while the slider starts at 100.
            opacity->SetFallbackDefault(double(ui.layer.opacity) * 100.0);
            // Set directly, so that applyTextureConfig finds 100 here even if the slider sends no
            // signal for the value.
            layers[index].opacity = 100;
            opacity->SetValueAndNotify(100.0);
        }
    }

    // Key 0 is enough, as protectValueChanged reports under the proper key whatever key arrives.
    protectControl = new IntSliderControl(0, protectText, protectTip, 0, 100, labelWidth);
    protectControl->SetFallbackDefault(registry.defaultValue(kKeyTextureProtectCenter).toInt());
    layout->addWidget(protectControl);
    connect(protectControl, &SliderControl::ValueChanged, this, &TextureBrowser::protectValueChanged);
    connect(protectControl, &SliderControl::AddUndoStep, this, &TextureBrowser::onUndoStep);

    // Only the window can make this control. Without one placeControl stays null, which
    // updateProtectEnabled allows for.
    if (window)
        placeControl = window->makeProtectLocationControl(kKeyTextureCenter, locationText, locationTip);
    if (placeControl) {
        // This connection is checked when compiling. The undo connection below it is matched by
        // name at run time, so renaming that signal or slot would still compile but undo steps
        // from this control would stop.
        connect(placeControl, &ParameterControl::ValueChanged, this, &TextureBrowser::placeCenterSet);
        // Parameter controls declare their undo signal each in their own class.
        connect(placeControl, SIGNAL(AddUndoStep()), this, SLOT(onUndoStep()));
        layout->addWidget(placeControl);
    }
}

// Fills the widget pointers of one layer in place. It needs the layer's key and default text to be
// set already, and leaves the placing of the finished group to buildUi.
void TextureBrowser::buildLayerGroup(LayerIndex index, const QString& title, const QString& slotToolTip,
                                     const QString& textureType, const QString& randomToolTip, int labelWidth)
{
    LayerUi& ui = layers[index];
    ui.group = new QGroupBox(title, this);
    ui.group->setCheckable(true);
    ui.group->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QGroupBox"), 2, QString()));
    // The handlers take no layer argument, so the right one for this index is chosen here; the
    // zoom and opacity handlers further down are picked in the same way.
    void (TextureBrowser::*checked)(bool) = index == BorderIndex ? &TextureBrowser::onBorderEnableChecked
                                            : index == LeakIndex ? &TextureBrowser::onLLEnableChecked
                                                                 : &TextureBrowser::onDSEnableChecked;
    // Uses clicked rather than toggled, because showConfig and onLibraryChanged tick the box from
    // code and do their own reporting. With toggled, each of those changes would report the layer
    // once more and count as a user action.
    connect(ui.group, &QGroupBox::clicked, this, checked);

    auto* grid = new QGridLayout(ui.group);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(2);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);

    // Creates a button, connects it and appends it to the column, so the order of the calls below
    // is the order from top to bottom. It captures local variables by reference and must not be
    // kept after this function returns.
    auto button = [&](const QIcon& icon, const QString& toolTip, void (TextureBrowser::*slot)()) {
        auto* b = new QPushButton(ui.group);
        b->setObjectName(QStringLiteral("textureFlipBtn"));
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setToolTip(toolTip);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    const QIcon randomIcon =
        twoStateIcon(QStringLiteral(":/icons/randomize_active.png"), QStringLiteral(":/icons/randomize_disabled.png"));
    const QIcon hFlipIcon =
        twoStateIcon(QStringLiteral(":/icons/flipH_active"), QStringLiteral(":/icons/flipH_disabled"));
    const QIcon vFlipIcon =
        twoStateIcon(QStringLiteral(":/icons/flipV_active"), QStringLiteral(":/icons/flipV_disabled"));
    const QIcon invertIcon =
        twoStateIcon(QStringLiteral(":/icons/Invert_active"), QStringLiteral(":/icons/Invert_disabled"));

    // The buttons are kept in the layer so that they can be disabled with it. The light effect
    // gets no invert button and its pointer stays null.
    switch (index) {
    case BorderIndex:
        ui.randomButton = button(randomIcon, randomToolTip, &TextureBrowser::borderRandomClicked);
        ui.hFlipButton = button(hFlipIcon, tr("Flip horizontally"), &TextureBrowser::borderHOrientationClicked);
        ui.vFlipButton = button(vFlipIcon, tr("Flip vertically"), &TextureBrowser::borderVOrientationClicked);
        ui.invertButton = button(invertIcon, tr("Invert brightness"), &TextureBrowser::borderInvertClicked);
        break;
    // The braces end the scope of placeholder before the next label; without them the jump to
    // TextureIndex would skip its initialisation, which C++ does not allow.
    case LeakIndex: {
        ui.randomButton = button(randomIcon, randomToolTip, &TextureBrowser::llRandomClicked);
        ui.hFlipButton = button(hFlipIcon, tr("Flip horizontally"), &TextureBrowser::leakHOrientationClicked);
        ui.vFlipButton = button(vFlipIcon, tr("Flip vertically"), &TextureBrowser::leakVOrientationClicked);
        // Keeps the column as tall as the other two; it does nothing.
        auto* placeholder = new QPushButton(ui.group);
        placeholder->setObjectName(QStringLiteral("dummyBtn"));
        buttons->addWidget(placeholder);
        break;
    }
    case TextureIndex:
        ui.randomButton = button(randomIcon, randomToolTip, &TextureBrowser::dsRandomClicked);
        ui.hFlipButton = button(hFlipIcon, tr("Flip horizontally"), &TextureBrowser::dsHOrientationClicked);
        ui.vFlipButton = button(vFlipIcon, tr("Flip vertically"), &TextureBrowser::dsVOrientationClicked);
        ui.invertButton = button(invertIcon, tr("Invert brightness"), &TextureBrowser::dsInvertClicked);
        break;
    }

    // The slot is given the layer's key, and the handlers connected below find the layer by the
    // key in the signal, so all three slots can share them. It is created without a parent and
    // becomes a child of the group when the grid takes it in.
    ui.slot = new TextureSwitchControl(ui.key, slotToolTip, textureType);
    connect(ui.slot, &TextureSwitchControl::TextureSelected, this, &TextureBrowser::onTextureSelected);
    connect(ui.slot, &TextureSwitchControl::saveCurrentState, this, &TextureBrowser::onSaveCurrentState);
    connect(ui.slot, &TextureSwitchControl::restoreConfig, this, &TextureBrowser::onRestoreConfig);
    connect(ui.slot, &TextureSwitchControl::texturePreview, this, &TextureBrowser::onTexturePreview);
    connect(ui.slot, &TextureSwitchControl::libraryChanged, this, &TextureBrowser::onLibraryChanged);
    grid->addWidget(ui.slot, 0, 1);
    grid->addLayout(buttons, 0, 2);

    const QString zoomText = tr("Zoom");
    const QString zoomTip = tr("Resize the texture to move it away from image content that you want visible");
    // The border gets a smaller zoom range and default than the other two layers. The default
    // given here is later replaced in buildUi by the zoom of the registered layer text.
    const double zoomMax = index == BorderIndex ? 1.5 : 2.0;
    const double zoomDefault = index == BorderIndex ? 1.1 : 1.5;
    ui.zoomSlider = new DoubleSliderControl(0, zoomText, zoomTip, 1.0, zoomMax, 0.8, zoomDefault, 0.1, labelWidth);
    grid->addWidget(ui.zoomSlider, 1, 0, 1, 4);
    void (TextureBrowser::*zoomSlot)(int, QVariant) = index == BorderIndex ? &TextureBrowser::borderZoomChanged
                                                      : index == LeakIndex ? &TextureBrowser::zoomLLChanged
                                                                           : &TextureBrowser::zoomDSChanged;
    // The slider has key 0, so a layer is told apart by which handler is connected and not by the
    // key in the signal.
    connect(ui.zoomSlider, &SliderControl::ValueChanged, this, zoomSlot);
    connect(ui.zoomSlider, &SliderControl::AddUndoStep, this, &TextureBrowser::onUndoStep);
    // Gives applyTextureConfig a valid zoom to carry over before the slider has sent any value.
    ui.zoom = double(ui.layer.zoom);

    // For the border the pointer stays null, which makes applyTextureConfig and SetValueWithKey
    // leave its opacity to the layer text.
    if (index != BorderIndex) {
        ui.opacitySlider =
            new IntSliderControl(0, tr("Opacity"), tr("Make the texture more or less visible"), 5, 100, labelWidth);
        grid->addWidget(ui.opacitySlider, 2, 0, 1, 4);
        void (TextureBrowser::*opacitySlot)(int, QVariant) =
            index == LeakIndex ? &TextureBrowser::opacLLChanged : &TextureBrowser::opacDSChanged;
        connect(ui.opacitySlider, &SliderControl::ValueChanged, this, opacitySlot);
        connect(ui.opacitySlider, &SliderControl::AddUndoStep, this, &TextureBrowser::onUndoStep);
    }
    // The outer columns take the spare width in equal shares, which keeps the slot and the buttons
    // together in the middle. The sliders span all four columns and so use the full width.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 0);
    grid->setColumnStretch(3, 2);
    grid->setColumnMinimumWidth(0, 50);
}
