// A colour filter panel with its preset group, for checking the panel
// presets by hand or under Xvfb with xdotool: a roll-up section holding the
// group box and two sliders. Factory and user presets come from
// LUMETRA_FACTORY_DIR and the user folder given as the first argument.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "PanelTestSupport.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"

namespace {

class SliderControl : public ParameterControl
{
public:
    SliderControl(int key, const QString& label)
        : key(key)
        , slider(new QSlider(Qt::Horizontal))
    {
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(new QLabel(label));
        layout->addWidget(slider);
        slider->setRange(-100, 100);
        slider->setObjectName(label);
        connect(slider, &QSlider::valueChanged, this, [this](int value) { emit ValueChanged(this->key, value); });
    }
    QVector<int> GetKeys() const override { return {key}; }
    void SetValueWithKey(int in_key, QVariant value) override
    {
        if (in_key != key)
            return;
        QSignalBlocker block(slider);
        slider->setValue(value.toInt());
    }

private:
    int key;
    QSlider* slider;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PanelFolders folders; // the host, the filter module and data folders of their own
    writePanelPreset(folders.factoryPanel + "/-8-Off.f1s", "ColorFilter", "*Off", "",
                     "        <param keyid=\"1128686179\">0</param>\n");
    writePanelPreset(
        folders.factoryPanel + "/Yellow.f1s", "ColorFilter", "Yellow", "",
        "        <param keyid=\"1128686179\">40</param>\n        <param keyid=\"1128686178\">-20</param>\n");
    writePanelPreset(folders.factoryPanel + "/Warm__Orange.f1s", "ColorFilter", "Orange", "Warm",
                     "        <param keyid=\"1128686179\">25</param>\n");
    RecordingWindow window;
    RollUpOptions options;
    options.expandedByDefault = true;
    VxRollUpControl section("Color Filter", "ColorFilter", nullptr, options);
    auto* group = new PresetGroupbox(fourCharCode("PRcf"), fourCharCode("PRds"), &window, "Color Filter",
                                     "Select the preset for the color filter", "ColorFilter", true);
    auto* contrast = new SliderControl(fourCharCode("CFbc"), "Contrast");
    auto* black = new SliderControl(fourCharCode("CFbb"), "Black");
    group->AddControl(contrast, true, true);
    group->AddControl(black, true, true);
    group->SetValueWithKey(fourCharCode("PRcf"), "Factory: -8-Off");
    section.AddWidget(group);
    section.setWindowTitle("Panel presets");
    section.resize(360, 240);
    section.move(0, 0);
    section.show();
    return app.exec();
}
