/*
 * Keeps one current colour and several editable views of it in step. An edit in one group of
 * fields rebuilds m_current from that group, refreshes the other groups with their signals blocked
 * and emits currentColorChanged. Colours set from outside take the same refresh path, and only
 * setColorAndEmitColorChanged announces them. Ink values are held next to the RGB colour, and
 * m_cmykFlag tells whether they are the source of it. The radio buttons choose the dominant
 * component and leave the colour alone.
 */
#include "ui/color/VxColorShower.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "imageio/ColorManager.h"
#include "ipc/host/IHostAdapter.h"
#include "params/GeneralFilter.h"
#include "ui/color/ColorFieldWidgets.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kFullScale = 255.0f;
constexpr int kHostKindPlugin = 3;

// Positions in m_labels and m_units.
constexpr size_t kHexLabel = 6;
// Also the number of labels that exist without ink fields: ink i uses label 7 + i and unit 3 + i.
constexpr size_t kFirstInkLabel = 7;
constexpr size_t kFirstInkUnit = 3;

// The field labels in m_labels order; the dialog translates them.
const char* const kLabelTexts[11] = {
    QT_TRANSLATE_NOOP("VxColorDialog", "H:"), QT_TRANSLATE_NOOP("VxColorDialog", "S:"),
    QT_TRANSLATE_NOOP("VxColorDialog", "B:"), QT_TRANSLATE_NOOP("VxColorDialog", "R:"),
    QT_TRANSLATE_NOOP("VxColorDialog", "G:"), QT_TRANSLATE_NOOP("VxColorDialog", "B:"),
    QT_TRANSLATE_NOOP("VxColorDialog", "#"),  QT_TRANSLATE_NOOP("VxColorDialog", "C:"),
    QT_TRANSLATE_NOOP("VxColorDialog", "M:"), QT_TRANSLATE_NOOP("VxColorDialog", "Y:"),
    QT_TRANSLATE_NOOP("VxColorDialog", "K:"),
};
const char* const kPercent = QT_TRANSLATE_NOOP("VxColorDialog", "%");

// The context has to be the one used in the QT_TRANSLATE_NOOP marks above, or the lookup finds
// nothing and returns the source text.
QString dialogText(const char* text)
{
    return QCoreApplication::translate("VxColorDialog", text);
}

// Sets a field without triggering its edit slot. Unblocked, valueChanged would make that slot
// rebuild m_current from rounded field values. Null is accepted because the ink boxes may not
// exist.
template <typename Widget, typename Value>
void setQuietly(Widget* widget, Value value)
{
    if (!widget)
        return;
    const QSignalBlocker blocker(widget);
    widget->setValue(value);
}

} // namespace

// Asked once, at construction: the ink fields are then created or left out for the widget's whole
// life.
bool VxColorShower::cmykFieldsWanted()
{
    auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    IHostAdapter* adapter = app ? app->hostAdapter() : nullptr;
    if (!adapter || adapter->hostKind() != kHostKindPlugin)
        return false;
    return GeneralFilter::current && GeneralFilter::current->allowCmykEntry();
}

VxColorShower::VxColorShower(QWidget* parent, const VxColor& initial)
    : VxColorShower(parent, initial, cmykFieldsWanted())
{
}

// Builds the fields and wires them up, but fills only the swatch with the initial colour. The
// number and hex fields get theirs from a later setColor or setVxColor.
VxColorShower::VxColorShower(QWidget* parent, const VxColor& initial, bool showCmykFields)
    : QWidget(parent)
    , m_current(initial.toQColor())
    , m_parent(parent)
    , m_showCmyk(showCmykFields)
{
    auto* layout = new QVBoxLayout(this);
    m_swatch = new VxColorShowLabel(this, initial);
    m_swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_swatch->setAcceptDrops(true);
    m_swatch->setFixedSize(60, 60);
    layout->addWidget(m_swatch);

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(m_grid->spacing(), m_grid->spacing(), m_grid->spacing(), m_grid->spacing());
    layout->addLayout(m_grid);

    for (size_t i = 0; i < kFirstInkLabel; ++i)
        m_labels[i] = new QLabel(this);
    for (size_t i = 0; i < kFirstInkUnit; ++i)
        m_units[i] = new QLabel(this);
    // All six buttons share this parent, so Qt makes them mutually exclusive. They are indexed by
    // DominantComponentId, whose values therefore have to follow the rows: H, S, B, R, G, B.
    for (auto& radio : m_radio)
        radio = new QRadioButton(this);
    m_hue = new VxColSpinBox(this);
    // 360 degrees would repeat 0, so the range ends at 359.
    m_hue->setRange(0, 359);
    m_saturation = new VxPercentSpinBox(kFullScale, this);
    m_brightness = new VxPercentSpinBox(kFullScale, this);
    m_red = new VxColSpinBox(this);
    m_green = new VxColSpinBox(this);
    m_blue = new VxColSpinBox(this);

    const Qt::Alignment leftCentre = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment rightCentre = Qt::AlignRight | Qt::AlignVCenter;
    QWidget* hsvBoxes[3] = {m_hue, m_saturation, m_brightness};
    QWidget* rgbBoxes[3] = {m_red, m_green, m_blue};
    // Row 0 stays empty; HSB in rows 1 to 3, a one-pixel gap in row 4, RGB
    // in rows 5 to 7, the hexadecimal field in row 8.
    for (int i = 0; i < 3; ++i) {
        const size_t hsv = size_t(i);
        const size_t rgb = size_t(3 + i);
        m_grid->addWidget(m_radio[hsv], 1 + i, 0, i == 0 ? Qt::AlignRight : Qt::Alignment());
        m_grid->addWidget(m_labels[hsv], 1 + i, 1, leftCentre);
        m_grid->addWidget(hsvBoxes[i], 1 + i, 2);
        m_grid->addWidget(m_units[hsv], 1 + i, 3);
        m_grid->addWidget(m_radio[rgb], 5 + i, 0);
        m_grid->addWidget(m_labels[rgb], 5 + i, 1, leftCentre);
        m_grid->addWidget(rgbBoxes[i], 5 + i, 2);
    }
    auto* gap = new QLabel(this);
    gap->setContentsMargins(0, 0, 0, 0);
    gap->setMaximumHeight(1);
    m_grid->addWidget(gap, 4, 1);
    m_grid->addWidget(m_labels[kHexLabel], 8, 0, rightCentre);
    m_hex = new QLineEdit(this);
    m_hex->setAlignment(leftCentre);
    m_hex->setMaximumWidth(60);
    m_hex->setMaxLength(8);
    m_validator = new HexStringValidator(this);
    m_hex->setValidator(m_validator);
    // Six hex digits and two spaces make the eight characters. H demands a digit, while h lets its
    // place stay empty during typing.
    m_hex->setInputMask(QStringLiteral("Hh hh hh"));
    m_grid->addWidget(m_hex, 8, 1, 1, 2);
    m_grid->setColumnMinimumWidth(4, 30);
    // The ink fields, their labels and units exist only when shown: columns
    // 6 to 8 of rows 1 to 4, column 5 left empty.
    if (m_showCmyk) {
        for (size_t i = 0; i < m_inks.size(); ++i) {
            const int row = 1 + int(i);
            m_labels[kFirstInkLabel + i] = new QLabel(this);
            m_inks[i] = new VxPercentSpinBox(kFullScale, this);
            m_units[kFirstInkUnit + i] = new QLabel(this);
            m_grid->addWidget(m_labels[kFirstInkLabel + i], row, 6, rightCentre);
            m_grid->addWidget(m_inks[i], row, 7);
            m_grid->addWidget(m_units[kFirstInkUnit + i], row, 8);
        }
    }
    // Matches the default of m_component. It is done before the connections, so building the panel
    // announces no change of component.
    m_radio[DominantBrightness]->setChecked(true);

    connect(m_swatch, &VxColorShowLabel::colorReverted, this, &VxColorShower::setColorAndEmitColorChanged);
    // A dropped colour becomes the current colour, as a user dropping it means.
    connect(m_swatch, &VxColorShowLabel::colorDropped, this,
            [this](QRgb rgb) { setColorAndEmitColorChanged(VxColor(QColor::fromRgb(rgb))); });
    // The casts give the list one element type, since the boxes are of two different classes.
    for (QSpinBox* box :
         {static_cast<QSpinBox*>(m_hue), static_cast<QSpinBox*>(m_saturation), static_cast<QSpinBox*>(m_brightness)})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &VxColorShower::hsvEd);
    for (QSpinBox* box : {m_red, m_green, m_blue})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &VxColorShower::rgbEd);
    connect(m_radio[DominantHue], &QRadioButton::toggled, this, &VxColorShower::HSV_H_Radio_Toggle);
    connect(m_radio[DominantSaturation], &QRadioButton::toggled, this, &VxColorShower::HSV_S_Radio_Toggle);
    connect(m_radio[DominantBrightness], &QRadioButton::toggled, this, &VxColorShower::HSV_V_Radio_Toggle);
    connect(m_radio[DominantRed], &QRadioButton::toggled, this, &VxColorShower::RGB_R_Radio_Toggle);
    connect(m_radio[DominantGreen], &QRadioButton::toggled, this, &VxColorShower::RGB_G_Radio_Toggle);
    connect(m_radio[DominantBlue], &QRadioButton::toggled, this, &VxColorShower::RGB_B_Radio_Toggle);
    connect(m_hex, &QLineEdit::textEdited, this, &VxColorShower::RawHexEdited);
    for (VxPercentSpinBox* box : m_inks)
        if (box)
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &VxColorShower::CMYKEdited);
    retranslate();
}

const VxColor& VxColorShower::initialColor() const
{
    return m_swatch->initialColor();
}

// Can be run again after a change of language. Null entries are the ink labels and units of a
// panel built without them.
void VxColorShower::retranslate()
{
    static_assert(std::size(kLabelTexts) == std::tuple_size<decltype(m_labels)>::value, "one text per label");
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i])
            m_labels[i]->setText(dialogText(kLabelTexts[i]));
    // The degree sign is the same in every language.
    m_units[0]->setText(QString(QChar(0x00B0)));
    for (size_t i = 1; i < m_units.size(); ++i)
        if (m_units[i])
            m_units[i]->setText(dialogText(kPercent));
}

// Unlike setDominantComponent, which only stores the id, this goes through the button: if it was
// not yet checked, toggled fires and DominantColorComponentChanged follows. The validity test
// protects the array index.
void VxColorShower::checkRadioButton(DominantComponentId id)
{
    if (dominant::isValid(id))
        m_radio[size_t(id)]->setChecked(true);
}

std::array<float, 4> VxColorShower::inksOf(const QColor& colour)
{
    // Naive separation without black generation limits: K from the
    // brightest channel, each ink the remaining share. Its inverse is the
    // colour manager's CMYK-to-RGB formula.
    const double rgb[3] = {colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0};
    // Example: (200, 50, 0) has k = 55/255. Cyan needs no ink and gives 255, magenta needs 0.75
    // and gives 64, yellow needs full ink and gives 0, and K gives 200.
    const double k = 1.0 - std::max({rgb[0], rgb[1], rgb[2]});
    std::array<float, 4> inks;
    for (int i = 0; i < 3; ++i) {
        // Black has k = 1, which would divide by zero. It gets no coloured ink, so the result is
        // 255, 255, 255, 0.
        const double ink = k < 1.0 ? (1.0 - rgb[i] - k) / (1.0 - k) : 0.0;
        inks[size_t(i)] = float(std::floor(255.0 - ink * 255.0 + 0.5));
    }
    inks[3] = float(std::floor(255.0 - k * 255.0 + 0.5));
    return inks;
}

// Rewrites just the groups named in the mask. Edit slots leave out the group being typed in, so
// rounding cannot change the user's entry under the cursor.
void VxColorShower::refresh(unsigned fields)
{
    if (fields & Hsv) {
        // QColor reports hue -1 for greys, which the box cannot show.
        setQuietly(m_hue, std::max(0, m_current.hsvHue()));
        setQuietly(m_saturation, VxPercentSpinBox::percentOf(m_current.hsvSaturation(), kFullScale));
        setQuietly(m_brightness, VxPercentSpinBox::percentOf(m_current.value(), kFullScale));
    }
    if (fields & Rgb) {
        setQuietly(m_red, m_current.red());
        setQuietly(m_green, m_current.green());
        setQuietly(m_blue, m_current.blue());
    }
    if (fields & Hex) {
        const QSignalBlocker blocker(m_hex);
        // The mask drops alpha, which would add two digits, and the padding keeps leading zeros:
        // blue 10 alone gives 00000a. The field's input mask puts in the spaces.
        m_hex->setText(QStringLiteral("%1").arg(m_current.rgb() & 0xffffffu, 6, 16, QLatin1Char('0')));
    }
    if (fields & Inks) {
        const std::array<float, 4> inks = inksOf(m_current);
        // The fields count ink while the array counts its absence, so 64 becomes 191 of 255 before
        // it is turned into percent.
        for (size_t i = 0; i < 4; ++i)
            setQuietly(m_inks[i], VxPercentSpinBox::percentOf(int(255.0f - inks[i]), kFullScale));
    }
    if (fields & Swatch)
        m_swatch->setCurrentColor(VxColor(m_current));
}

// Loads a colour without signalling. m_cmyk keeps its previous contents, so cmykValues describes
// the current colour only while isCmyk is true.
void VxColorShower::setColor(const QColor& new_color)
{
    m_current = new_color;
    m_cmykFlag = false;
    refresh(All);
}

void VxColorShower::setVxColor(const VxColor& value)
{
    m_current = value.toQColor();
    // A CMYK value keeps its own inks. Recomputing them from RGB through inksOf could split the
    // same colour differently between K and the other three, so Inks is left out of the refresh.
    if (value.model() == VxColor::CMYK) {
        for (int i = 0; i < 4; ++i) {
            m_cmyk[size_t(i)] = float(value.component(i));
            setQuietly(m_inks[size_t(i)], VxPercentSpinBox::percentOf(255 - value.component(i), kFullScale));
        }
        m_cmykFlag = true;
        refresh(Hsv | Rgb | Hex | Swatch);
    } else {
        m_cmykFlag = false;
        refresh(All);
    }
}

void VxColorShower::setColorAndEmitColorChanged(const VxColor& new_color)
{
    setVxColor(new_color);
    emit currentColorChanged(m_current);
}

void VxColorShower::rgbEd()
{
    m_current = QColor(m_red->value(), m_green->value(), m_blue->value());
    m_cmykFlag = false;
    refresh(Hsv | Inks | Hex | Swatch);
    emit currentColorChanged(m_current);
}

void VxColorShower::hsvEd()
{
    // The HSB fields are not refreshed here. With saturation at 0 the colour is a grey without a
    // hue, and a refresh would reset the hue the user had chosen to 0.
    m_current = QColor::fromHsv(m_hue->value(), m_saturation->component(), m_brightness->component());
    m_cmykFlag = false;
    refresh(Rgb | Inks | Hex | Swatch);
    emit currentColorChanged(m_current);
}

void VxColorShower::CMYKEdited()
{
    short in[4];
    for (int i = 0; i < 4; ++i) {
        // A missing box counts as no ink and is stored as 255; a full one has component 255 and is
        // stored as 0.
        const int ink = m_inks[size_t(i)] ? m_inks[size_t(i)]->component() : 0;
        m_cmyk[size_t(i)] = float(255 - ink);
        in[i] = short(m_cmyk[size_t(i)]);
    }
    short out[4] = {0, 0, 0, 255};
    ColorManager::convertColorModel(VxColor::CMYK, in, VxColor::RGB, out);
    // QColor turns invalid when given a channel outside 0 to 255, so the converted values are
    // clamped first.
    m_current =
        QColor(std::clamp(int(out[0]), 0, 255), std::clamp(int(out[1]), 0, 255), std::clamp(int(out[2]), 0, 255));
    // Tells readers to take the entered inks from cmykValues instead of deriving them from the RGB
    // colour.
    m_cmykFlag = true;
    refresh(Rgb | Hsv | Hex | Swatch);
    emit currentColorChanged(m_current);
}

void VxColorShower::RawHexEdited(QString value)
{
    m_cmykFlag = false;
    bool ok = false;
    // The edited text contains the mask's spaces. The rest is read as one number, so 12 34 alone
    // would mean 001234: red 0, green 18, blue 52. Text that is no number leaves the colour as it
    // was.
    const uint rgb = value.remove(QLatin1Char(' ')).toUInt(&ok, 16);
    if (!ok)
        return;
    m_current.setRgb(QRgb(0xff000000u | (rgb & 0xffffffu)));
    refresh(Hsv | Rgb | Inks | Swatch);
    emit currentColorChanged(m_current);
}

// Choosing another button toggles two of them, the old one off and the new one on. Only the second
// is passed on, so listeners hear one change.
void VxColorShower::radioToggled(DominantComponentId id, bool on)
{
    if (!on)
        return;
    m_component = id;
    emit DominantColorComponentChanged(id);
}

void VxColorShower::HSV_H_Radio_Toggle(bool on)
{
    radioToggled(DominantHue, on);
}
void VxColorShower::HSV_S_Radio_Toggle(bool on)
{
    radioToggled(DominantSaturation, on);
}
void VxColorShower::HSV_V_Radio_Toggle(bool on)
{
    radioToggled(DominantBrightness, on);
}
void VxColorShower::RGB_R_Radio_Toggle(bool on)
{
    radioToggled(DominantRed, on);
}
void VxColorShower::RGB_G_Radio_Toggle(bool on)
{
    radioToggled(DominantGreen, on);
}
void VxColorShower::RGB_B_Radio_Toggle(bool on)
{
    radioToggled(DominantBlue, on);
}

// Repeats the present colour without changing it, for a view that has switched component and needs
// its values again.
void VxColorShower::currentColorRequested()
{
    emit currentColorChanged(m_current);
}
