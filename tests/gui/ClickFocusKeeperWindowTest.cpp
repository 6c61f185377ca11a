// The click focus keeper with a text field and a button after it in a real window: the window
// loses the system's focus to another window of the test and gets it back through the window
// manager, the clicks and the Tab come through the X server. Where a host's race is needed (the
// system's focus moving away within the click, and coming back after it), the test does what the
// framework does then, through the window's peer, or tells the keeper as KeyboardFocusHolder does.
#include "support/RealWindow.h"
#include "ui/ClickFocusKeeper.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace
{
/** A text field that tells the test when it gains the focus. */
class Field : public juce::TextEditor
{
public:
    std::function<void()> onFocusGained;

    void focusGained (FocusChangeType cause) override
    {
        juce::TextEditor::focusGained (cause);
        if (onFocusGained)
            onFocusGained();
    }
};

class FieldAndButton : public juce::Component
{
public:
    FieldAndButton()
    {
        addAndMakeVisible (field);
        addAndMakeVisible (button);
        setSize (320, 200);
    }

    void resized() override
    {
        field.setBounds (10, 10, 300, 28);
        button.setBounds (10, 160, 100, 30);
    }

    Field field;
    juce::TextButton button{ "Next" };
};

/** Counts the framework's focus callbacks; the keeper hears each in the same delivery. */
class FocusCallbacks : private juce::FocusChangeListener
{
public:
    FocusCallbacks() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusCallbacks() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    int count = 0;
    juce::Component* last = nullptr;

private:
    void globalFocusChanged (juce::Component* focused) override
    {
        ++count;
        last = focused;
    }
};

/** Runs a function after the keeper has heard of a click into the field (listeners of the field
    hear of it after the desktop's), once. */
class AfterTheClick : public juce::MouseListener
{
public:
    std::function<void()> action;

    void mouseDown (const juce::MouseEvent&) override
    {
        if (auto run = std::exchange (action, nullptr))
            run();
    }
};

class ClickFocusKeeperWindowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        other.setSize (80, 40);
        otherWindow = std::make_unique<RealWindow> (other, "Other application");
        window = std::make_unique<RealWindow> (content);
        ASSERT_TRUE (window->isShown());
        content.field.addMouseListener (&afterTheClick, true);
    }

    void TearDown() override { content.field.removeMouseListener (&afterTheClick); }

    juce::ComponentPeer& peer() { return *content.getPeer(); }
    Field& field() { return content.field; }
    juce::TextButton& button() { return content.button; }

    static bool activate (RealWindow& w, juce::Component& inside)
    {
        return RealWindow::runXdotool ({ "windowactivate", "--sync", juce::String (w.getWindowId()) })
               && RealWindow::pumpUntil ([&] { return inside.getPeer()->isFocused(); });
    }

    /** Pumps until the framework's focus callback has told the keeper of the focus on c. */
    bool keeperHeardOf (juce::Component* c)
    {
        return RealWindow::pumpUntil ([&] { return callbacks.count > 0 && callbacks.last == c; });
    }

    /** The window gets the focus with c on it, loses it to the other window and gets it back:
        it remembers c, which has the focus again. */
    void startWithTheWindowRemembering (juce::Component& c)
    {
        ASSERT_TRUE (activate (*window, content));
        c.grabKeyboardFocus();
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return c.hasKeyboardFocus (false); }));
        ASSERT_TRUE (activate (*otherWindow, other));
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return ! content.hasKeyboardFocus (true); }));
        ASSERT_TRUE (activate (*window, content));
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return c.hasKeyboardFocus (false); }));
        ASSERT_TRUE (keeperHeardOf (&c));
        ASSERT_EQ (peer().getLastFocusedSubcomponent(), &c);
        ASSERT_EQ (keeper->getClickedComponent(), nullptr);
    }

    /** A click into the field that leaves no component focused, as a host that moves the
        system's focus within its own window at that moment does (the framework then gives none the
        focus); then runs afterwards once the keeper has heard of the click. */
    bool raceClickIntoTheField (std::function<void()> afterwards)
    {
        field().onFocusGained = [this]
        {
            field().onFocusGained = nullptr;
            juce::Component::unfocusAllComponents();
        };
        afterTheClick.action = std::move (afterwards);
        const auto clicked = window->click (field().getBounds().getCentre());
        return clicked && RealWindow::pumpUntil ([&] { return afterTheClick.action == nullptr; });
    }

    FieldAndButton content;
    juce::Component other;
    juce::SharedResourcePointer<ClickFocusKeeper> keeper;
    FocusCallbacks callbacks;
    AfterTheClick afterTheClick;
    std::unique_ptr<RealWindow> otherWindow;
    std::unique_ptr<RealWindow> window;
};
} // namespace

TEST_F (ClickFocusKeeperWindowTest, AClickIntoTheFieldMakesTheWindowRememberIt)
{
    // The window remembers the button and has the system's focus when the field is clicked.
    startWithTheWindowRemembering (button());
    ASSERT_TRUE (window->click (field().getBounds().getCentre()));
    ASSERT_TRUE (keeperHeardOf (&field()));
    EXPECT_EQ (peer().getLastFocusedSubcomponent(), &field());

    // The window's focus read by the framework after the click (as it is on a host that embeds
    // the window) hands the focus back to the field.
    peer().handleFocusGain();
    EXPECT_TRUE (field().hasKeyboardFocus (false));
}

TEST_F (ClickFocusKeeperWindowTest, TheWatchEndsOnceTheClickedFieldHasTheFocus)
{
    startWithTheWindowRemembering (button());
    ASSERT_TRUE (window->click (field().getBounds().getCentre()));
    ASSERT_TRUE (keeperHeardOf (&field()));
    EXPECT_EQ (keeper->getClickedComponent(), nullptr);

    // A Tab moves the focus on to the button, where it stays.
    ASSERT_TRUE (RealWindow::runXdotool ({ "key", "Tab" }));
    ASSERT_TRUE (keeperHeardOf (&button()));
    EXPECT_TRUE (button().hasKeyboardFocus (false));
}

TEST_F (ClickFocusKeeperWindowTest, ACorrectionMakesTheWindowRememberTheField)
{
    // The click leaves no component focused; the window's focus comes back after it, either
    // read by the framework (which hands it back to the button it remembers) or seen by
    // KeyboardFocusHolder first. The keeper gives the field the focus, and the window remembers
    // the field: a later gain of the window's focus keeps it there.
    struct WayBack
    {
        const char* name;
        std::function<void (ClickFocusKeeperWindowTest&)> comeBack;
    };
    const WayBack ways[] = {
        { "the framework hands the focus back to the button",
          [] (ClickFocusKeeperWindowTest& t) { t.peer().handleFocusGain(); } },
        { "the window took the focus back", [] (ClickFocusKeeperWindowTest& t) { t.keeper->windowTookTheFocus (t.peer()); } },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        startWithTheWindowRemembering (button());
        ASSERT_TRUE (raceClickIntoTheField ([&] { way.comeBack (*this); }));
        ASSERT_TRUE (keeperHeardOf (&field()));
        EXPECT_EQ (peer().getLastFocusedSubcomponent(), &field());
        peer().handleFocusGain();
        EXPECT_TRUE (field().hasKeyboardFocus (false));
    }
}

TEST_F (ClickFocusKeeperWindowTest, TheWatchEndsWithTheCorrection)
{
    // The framework hands the focus back to the button after a click that left none focused; the
    // keeper gives it to the field and watches no more.
    startWithTheWindowRemembering (button());
    std::optional<juce::Component*> watchedAtTheCorrection;
    ASSERT_TRUE (raceClickIntoTheField (
        [&]
        {
            peer().handleFocusGain();
            ASSERT_TRUE (button().hasKeyboardFocus (false));
            field().onFocusGained = [&]
            {
                field().onFocusGained = nullptr;
                watchedAtTheCorrection = keeper->getClickedComponent();
            };
        }));
    ASSERT_TRUE (keeperHeardOf (&field()));
    ASSERT_TRUE (watchedAtTheCorrection.has_value());
    EXPECT_EQ (*watchedAtTheCorrection, nullptr);

    // The program moves the focus to the button: it stays there.
    button().grabKeyboardFocus();
    ASSERT_TRUE (keeperHeardOf (&button()));
    EXPECT_TRUE (button().hasKeyboardFocus (false));
}

TEST_F (ClickFocusKeeperWindowTest, TheWindowTakingTheFocusBackLeavesAFocusPutElsewhere)
{
    // The window remembers the field. A click into it leaves none focused, the program moves the
    // focus on to the button, and then the window's focus is seen coming back: the button keeps it.
    startWithTheWindowRemembering (field());
    const auto before = callbacks.count;
    ASSERT_TRUE (raceClickIntoTheField (
        [&]
        {
            ASSERT_EQ (keeper->getClickedComponent(), &field());
            button().grabKeyboardFocus();
            ASSERT_TRUE (button().hasKeyboardFocus (false));
            keeper->windowTookTheFocus (peer());
        }));
    ASSERT_TRUE (RealWindow::pumpUntil (
        [&] { return callbacks.count > before && callbacks.last == juce::Component::getCurrentlyFocusedComponent(); }));
    EXPECT_TRUE (button().hasKeyboardFocus (false));
}
