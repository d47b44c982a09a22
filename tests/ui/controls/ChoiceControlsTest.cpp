// The list box and the random seed.
#include "tests/ui/controls/ControlSpy.h"

#include "ui/controls/ComboBox.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RandomSeedControl.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr int kColour = fourCharCode("l4cf");
constexpr int kMono = fourCharCode("l4bw");
constexpr int kInfrared = fourCharCode("l4ir");

// Stands in for the window: keeps the parameter set the controls read and
// stores what they announce, as the window does.
class FakeWindow : public IControlWindow
{
public:
    // Registers itself as the window the controls ask. The destructor takes it away again, which
    // the later test without a window relies on.
    FakeWindow() { setControlWindow(this); }
    ~FakeWindow() override { setControlWindow(nullptr); }
    MediaParamsPtr currentParameters() const override { return params; }
    int labelColumnWidth(const QStringList&) const override { return 80; }
    // Only announced values are stored. The lambda keeps a bare pointer to this window, so the
    // window must outlive the control; the test declares it first for that reason.
    void listenTo(ParameterControl* control)
    {
        QObject::connect(control, &ParameterControl::ValueChanged,
                         [this](int key, QVariant value) { params->setValue(key, value); });
    }
    MediaParamsPtr params = std::make_shared<MediaParams>();
};

// Records the key presses that reach it, as the window's shortcuts would.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    // A key press that the focused child ignores is passed on to its parent, which is how it
    // arrives here.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// The caller takes ownership, through a unique_ptr or by putting the list into a parent's layout.
// The entries get the indexes 0, 1 and 2 in this order.
ListBoxControl* filmList()
{
    auto* list = new ListBoxControl(kTestListKey, "Film", "tip");
    list->AddItem(kColour, "Colour");
    list->AddItem(kMono, "Black and White");
    list->AddItem(kInfrared, "Infrared");
    return list;
}

TEST(ListBoxTest, ThePickDecidesTheValueAndEveryPickIsOneUndoStep)
{
    // Built by hand and not with filmList, because the spy must be attached before the first entry
    // is added.
    std::unique_ptr<ListBoxControl> list(new ListBoxControl(kTestListKey, "Film", "tip"));
    ControlSpy spy(list.get());
    list->AddItem(kColour, "Colour");
    // The first entry becomes current and is announced like a selection.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestListKey, kColour)}));
    list->AddItem(kMono, "Black and White");
    list->AddItem(kInfrared, "Infrared");
    spy.clear();

    // A value shown from outside moves the list without an event, and the signals of the inner
    // list must work again afterwards.
    list->SetValueWithKey(kTestListKey, kInfrared);
    EXPECT_EQ(list->List()->currentIndex(), 2);
    EXPECT_TRUE(spy.events.isEmpty());
    EXPECT_FALSE(list->List()->signalsBlocked());

    // Picking the entry already shown only ends an edit.
    emit list->List()->activated(2);
    EXPECT_EQ(spy.events, QStringList({"U"}));

    spy.clear();
    list->List()->setFocus();
    QTest::keyClick(list->List(), Qt::Key_Up);
    // The key goes from index 2 to 1. The new value is announced before the undo step.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestListKey, kMono), "U"}));
}

TEST(ListBoxTest, AValueNoEntryCarriesIsReadAsAnEntryNumber)
{
    const struct
    {
        int value;
        int index;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {4, 0}, {-5, 0}, {kMono, 1}};
    // Entry numbers count from 1, so 2 selects index 1. Numbers outside 1 to 3, here 0, 4 and -5,
    // fall back to index 0. A value that an entry carries, such as kMono, is found first as
    // itself.
    for (const auto& c : cases) {
        std::unique_ptr<ListBoxControl> list(filmList());
        // Starting at the last entry makes a fall back to the first one visible.
        list->SetValueWithKey(kTestListKey, kInfrared);
        ControlSpy spy(list.get());
        list->SetValueWithKey(kTestListKey, c.value);
        EXPECT_EQ(list->List()->currentIndex(), c.index) << c.value;
        EXPECT_TRUE(spy.events.isEmpty());
    }
}

TEST(ListBoxTest, EmptyListAnnouncesZero)
{
    ListBoxControl list(kTestListKey, "Empty", "");
    ControlSpy spy(&list);
    // Qt uses -1 for no current entry. The handler is called directly, since an empty list has no
    // selection to change.
    list.OnSelectionChanged(-1);
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestListKey, 0)}));
}

TEST(ListBoxTest, ShortcutLettersReachTheWindowInsteadOfSearchingTheList)
{
    KeyRecorder window;
    // No unique_ptr here: adding the list to the window's layout makes it a child, and the window
    // deletes it.
    ListBoxControl* list = filmList();
    (new QVBoxLayout(&window))->addWidget(list);
    list->SetValueWithKey(kTestListKey, kColour);
    ControlSpy spy(list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->List()->setFocus();
    QTest::keyClick(list->List(), Qt::Key_B);
    QTest::keyClick(list->List(), Qt::Key_5);
    // "Black and White" begins with B, so an ordinary list would have moved to index 1.
    EXPECT_EQ(list->List()->currentIndex(), 0);
    EXPECT_EQ(window.keys, QList<int>({Qt::Key_B, Qt::Key_5}));
    EXPECT_TRUE(spy.events.isEmpty());
    // Other letters still search the list.
    QTest::keyClick(list->List(), Qt::Key_I);
    EXPECT_EQ(list->List()->currentIndex(), 2);
}

TEST(ComboBoxTest, LosingTheCurrentEntryBringsTheLastOneBack)
{
    ComboBox combo;
    combo.addItems({"a", "b"});
    combo.setCurrentIndex(1);
    QList<int> announced;
    // Connected after the first selection, so only the attempt to set -1 is recorded. It is
    // announced as the restored index 1 and not as -1.
    QObject::connect(&combo, &ComboBox::sanitizedCurrentIndexChanged, [&](int i) { announced << i; });
    combo.setCurrentIndex(-1);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(announced, QList<int>({1}));
}

void leaveField(RandomSeedControl& seed)
{
    // Sending the event directly works without a shown window or real keyboard focus, and it is
    // handled before sendEvent returns.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(seed.Field(), &out);
}

void typeSeed(RandomSeedControl& seed, const QString& text)
{
    // The field is emptied with a key of its own, so that an empty text can be entered too.
    // Leaving the field at the end commits the text.
    seed.Field()->selectAll();
    QTest::keyClick(seed.Field(), Qt::Key_Backspace);
    QTest::keyClicks(seed.Field(), text);
    leaveField(seed);
}

TEST(RandomSeedTest, TheButtonDrawsANewSeedEveryTime)
{
    RandomSeedControl seed(kSeedKey, 0);
    EXPECT_EQ(seed.Button()->text(), QStringLiteral("Random Seed"));
    EXPECT_TRUE(seed.Field()->text().isEmpty());
    ControlSpy spy(&seed);
    QTest::mouseClick(seed.Button(), Qt::LeftButton);
    QTest::mouseClick(seed.Button(), Qt::LeftButton);
    // Each press gives a value and then an undo step, so the values stand at 0 and 2 and the steps
    // at 1 and 3.
    ASSERT_EQ(spy.events.size(), 4);
    EXPECT_EQ(spy.events.at(1), "U");
    EXPECT_EQ(spy.events.at(3), "U");
    for (const QVariant& v : spy.values()) {
        EXPECT_EQ(v.type(), QVariant::Int);
        EXPECT_GE(v.toInt(), 1);
        EXPECT_LE(v.toInt(), 9998);
    }
    EXPECT_EQ(seed.Field()->text(), spy.values().last().toString());
}

TEST(RandomSeedTest, ATypedSeedCountsOnlyWhenItDiffersFromTheWindowsValue)
{
    FakeWindow window;
    window.params->setValue(kSeedKey, 42);
    RandomSeedControl seed(kSeedKey);
    // From here each announced seed becomes the window's value, and the next typed text is
    // compared with that: first 42, then 1234, then 0.
    window.listenTo(&seed);
    ControlSpy spy(&seed);

    seed.SetValueWithKey(kSeedKey, 42);
    EXPECT_EQ(seed.Field()->text(), "42");
    // Leaving the field unchanged, or typing the same number again, is no edit.
    leaveField(seed);
    typeSeed(seed, "42");
    EXPECT_TRUE(spy.events.isEmpty());

    typeSeed(seed, "12345");
    EXPECT_EQ(seed.Field()->text(), "1234") << "four digits at most";
    EXPECT_EQ(spy.events, QStringList({valueEvent(kSeedKey, 1234), "U"}));

    spy.clear();
    typeSeed(seed, "");
    EXPECT_EQ(spy.events, QStringList({valueEvent(kSeedKey, 0), "U"})) << "an empty field is the seed 0";
    spy.clear();
    typeSeed(seed, "0");
    EXPECT_TRUE(spy.events.isEmpty()) << "the window already holds 0";

    // Return does not commit; only leaving the field does.
    seed.Field()->selectAll();
    QTest::keyClicks(seed.Field(), "77");
    QTest::keyClick(seed.Field(), Qt::Key_Return);
    EXPECT_TRUE(spy.events.isEmpty());
    leaveField(seed);
    EXPECT_EQ(spy.events, QStringList({valueEvent(kSeedKey, 77), "U"}));
}

TEST(RandomSeedTest, WithoutAWindowTheLastShownSeedDecides)
{
    // A window left registered would be asked for its value, and the test would then not reach the
    // case it is meant for.
    ASSERT_EQ(controlWindow(), nullptr);
    RandomSeedControl seed(kSeedKey);
    // This seed takes the place of the window's value: typing 5 changes nothing, typing 6 does.
    seed.SetValueWithKey(kSeedKey, 5);
    ControlSpy spy(&seed);
    typeSeed(seed, "5");
    EXPECT_TRUE(spy.events.isEmpty());
    typeSeed(seed, "6");
    EXPECT_EQ(spy.events, QStringList({valueEvent(kSeedKey, 6), "U"}));
}

} // namespace
