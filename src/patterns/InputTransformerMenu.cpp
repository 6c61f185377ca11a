/*
 * Builds the modal editor for a transformer text: five lists for the first five chain slots, an
 * optional chord-change list, and Reset, Copy, Paste and Presets buttons. Tables map each chain
 * and chord-change action to its menu label and back. showTransformer parses a text through a
 * scratch InputTransformer and selects the matching entries. resultText writes the chosen ids into
 * a second InputTransformer that still holds the opening text, so slots 5 and 6 keep their values.
 * Copy and Paste share text through the host's "copyStringInputTransformer" variable, and show
 * runs the window modally, handing onResult either "cancel" or the new text.
 */
#include "patterns/InputTransformerMenu.h"

#include "base/WindowBoundsKeeper.h"
#include "patterns/InputTransformer.h"
#include "patterns/PageHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace
{
// Starts with "---", so addComboBoxItems turns it into a list separator rather than an item.
const juce::String separator = "--------";

// A developer entry is listed only in developer mode, but its id still maps to its label in either
// mode.
struct ChainEntry
{
    int id;
    const char* label;
    bool developer;
};

// Menu order of the chain lists; id 0 entries with an empty label are separators.
const ChainEntry chainEntries[] = {
    { 0, "No action", false },
    { -1, nullptr, false },
    { 8, "Add calculated root bass (3rd oct.)", false },
    { 18, "Add calculated root bass or fifth (3rd oct.)", true },
    { 11, "Add original bass", false },
    { 19, "Add original or calculated bass if needed, then move bass close to tonic (3rd oct.)", true },
    { 20, "Add original or calculated bass if needed, then move bass close to tonic (3rd oct.) or previous bass", true },
    { 23, "Duplicate bass", false },
    { 3, "Keep only bass", false },
    { 22, "Keep only bass and top", false },
    { 13, "Move bass close to tonic (3rd oct.)", true },
    { 14, "Move bass close to tonic (3rd oct.) or previous bass", true },
    { 16, "Move bass close to rest", false },
    { 25, "Move bass into sub register (E1 to D#2)", false },
    { 1, "Remove bass", false },
    { 12, "Remove bass if needed", false },
    { 21, "Stack other notes on top of bass", false },
    { -1, nullptr, false },
    { 2, "Open chord", false },
    { -1, nullptr, false },
    { 15, "Set notes close to notes of previous chord", true },
    { 26, "Set notes to the nearest inversion of the previous chord", false },
    { 9, "Invert everything to sit above tonic (4th oct.)", true },
    { 17, "Invert rest close to bass", true },
    { 5, "Move everything to sit above tonic (4th oct.)", true },
    { 4, "Move everything close to tonic (4th oct.)", false },
    { 10, "Move everything one octave up", false },
    { 6, "Set to calculated closed root position (4th oct.)", false },
    { -1, nullptr, false },
    { 24, "Replace with scale notes", false },
};

// Index-aligned with chordChangeLabels: label i stands for entry i here. An action outside this
// table, such as 1005, has no label and is shown by its number instead.
const int chordChangeActions[] = { 0, 1000, 1001, 1002, 1004 };
} // namespace

namespace InputTransformerMenu
{
// A separator uses no combo-box id, and developer entries are left out in normal mode, so the same
// id can mean different entries in the two modes; the window therefore maps selections by label,
// not by id.
juce::StringArray chainLabels (bool devMode)
{
    juce::StringArray labels;
    for (const auto& entry : chainEntries)
    {
        if (entry.label == nullptr)
            labels.add (separator);
        else if (devMode || ! entry.developer)
            labels.add (entry.label);
    }
    return labels;
}

// An unknown label gives 0, the "No action" id.
int actionOfLabel (const juce::String& label)
{
    for (const auto& entry : chainEntries)
        if (entry.label != nullptr && label == entry.label)
            return entry.id;
    return 0;
}

// Separators are skipped because their label is null; an id that no entry names gives the empty
// string.
juce::String labelOfAction (int actionId)
{
    for (const auto& entry : chainEntries)
        if (entry.label != nullptr && entry.id == actionId)
            return entry.label;
    return {};
}

juce::StringArray chordChangeLabels()
{
    return { "No action", "Stop all playing notes", "Trigger a '0'", "Repeat last note trigger",
             "Repeat last note trigger (except 'resume')" };
}

int chordChangeActionOfLabel (const juce::String& label)
{
    const int index = chordChangeLabels().indexOf (label);
    // An unknown label gives 0, "No action".
    return index >= 0 ? chordChangeActions[index] : 0;
}

juce::String labelOfChordChangeAction (int action)
{
    for (int i = 0; i < 5; ++i)
        if (chordChangeActions[i] == action)
            return chordChangeLabels()[i];
    return {};
}

juce::StringArray presetNames()
{
    return { "Calculated closed root", "Open chords", "Smooth player", "Smooth player without bass" };
}

// Numbered from 1 to match the popup item ids in choosePreset; 0 or any number above 4 gives the
// empty, neutral text.
juce::String presetText (int preset)
{
    switch (preset)
    {
        case 1:
            return "6,0,0,0,0,0,0_";
        case 2:
            return "9,20,2,0,0,0,0_";
        case 3:
            return "9,20,0,0,0,0,0_";
        case 4:
            return "12,15,0,0,0,0,0_";
        default:
            return {};
    }
}

// Slots 5 and 6 are always written as 0. For example, {9, 20, 2, 0, 0} gives "9,20,2,0,0,0,0_",
// with "1001" appended when the chord-change list is shown and set to 1001.
juce::String copyText (const juce::Array<int>& fiveSlots, bool chordChangeShown, int chordChangeAction)
{
    juce::StringArray ids;
    for (int i = 0; i < 5; ++i)
        ids.add (juce::String (fiveSlots[i]));
    auto text = ids.joinIntoString (",") + ",0,0_";
    if (chordChangeShown && chordChangeAction != 0)
        text << chordChangeAction;
    return text;
}

void addComboBoxItems (juce::ComboBox* box, int firstId, const juce::StringArray& items)
{
    if (box == nullptr)
        return;
    // Ids count up from firstId over real items: {"No action", "--------", "Open chord"} with
    // firstId 1 gives ids 1 and 2.
    int id = firstId;
    for (const auto& item : items)
    {
        if (item.startsWith ("---"))
        {
            box->addSeparator();
            continue;
        }
        // An empty item, or id 0, adds nothing but still uses an id, so the items after it keep
        // their numbers.
        if (item.isNotEmpty() && id != 0)
            box->addItem (item, id);
        ++id;
    }
}

namespace
{
/** The window's content: the five chain lists, the chord-change list and the four buttons. */
class EditorWindow : public juce::AlertWindow
{
public:
    EditorWindow (const juce::String& text, PageHost* h, bool withChordChange)
        : juce::AlertWindow ({}, {}, juce::MessageBoxIconType::NoIcon),
          host (h),
          chordChangeShown (withChordChange)
    {
        // working keeps the opening text, so resultText can return its slots 5 and 6, and its
        // chord-change action when that list is hidden, as they were.
        working.setFromText (text);
        const bool devMode = host != nullptr && host->isDevMode();
        addTextBlock ("Input Chord Transformation Chain:");
        for (int i = 0; i < 5; ++i)
        {
            auto& box = chains.emplace_back (std::make_unique<juce::ComboBox>());
            box->setSize (280, 26);
            addComboBoxItems (box.get(), 1, chainLabels (devMode));
            addCustomComponent (box.get());
        }
        if (chordChangeShown)
        {
            addTextBlock ({});
            addTextBlock ("Do this on chord change:");
            chordChange.setSize (280, 26);
            chordChange.addItemList (chordChangeLabels(), 1);
            addCustomComponent (&chordChange);
        }
        addTextBlock ({});
        // Four 90-pixel buttons at 94-pixel steps sit at x = 0, 94, 188 and 282; the last ends at
        // 372, the row's width.
        buttonRow.setSize (372, 30);
        int x = 0;
        for (auto* button : { &resetButton, &copyButton, &pasteButton, &presetsButton })
        {
            button->setBounds (x, 0, 90, 30);
            buttonRow.addAndMakeVisible (button);
            x += 94;
        }
        addCustomComponent (&buttonRow);
        // Paste starts enabled only if something was copied earlier through the host.
        pasteButton.setEnabled (copiedText().isNotEmpty());
        resetButton.onClick = [this] { showTransformer ({}); };
        pasteButton.onClick = [this] { showTransformer (copiedText()); };
        copyButton.onClick = [this] { copy(); };
        presetsButton.onClick = [this] { choosePreset(); };
        // The return codes are 0 and 2; show treats only 2 as OK, so Escape behaves like Cancel.
        addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        addButton ("OK", 2, juce::KeyPress (juce::KeyPress::returnKey));
        // Runs last because showValue searches the items that the lists above have just received.
        showTransformer (text);
    }

    /** The text the window's lists give, slots 5 and 6 and the rest kept from the given text. */
    juce::String resultText()
    {
        // Only slots 0 to 4 are overwritten; slots 5 and 6 come from the text the window opened
        // with.
        for (int i = 0; i < 5; ++i)
            working.setSlotValue (i, slotValue (i));
        if (chordChangeShown)
            working.setChordChangeAction (chordChangeValue());
        return working.getText();
    }

    /** From now on the window stays where it is, over the editor, until the user drags it. */
    void keepInPlace() { placement.emplace (*this); }

    juce::ComboBox& getChain (int i) { return *chains[(size_t)i]; }
    juce::ComboBox& getChordChange() { return chordChange; }

private:
    juce::String copiedText() const
    {
        return host != nullptr ? host->getStringVariable ("copyStringInputTransformer", {}) : juce::String();
    }

    void showTransformer (const juce::String& text)
    {
        // A scratch transformer, so Reset, Paste or a preset changes only what the lists show,
        // while shownSlots records the parsed ids for slotValue.
        InputTransformer shown;
        shown.setFromText (text);
        for (int i = 0; i < 5; ++i)
        {
            shownSlots[(size_t)i] = shown.getSlotValue (i);
            showValue (*chains[(size_t)i], labelOfAction (shownSlots[(size_t)i]), shownSlots[(size_t)i]);
        }
        shownChordChange = shown.getChordChangeAction();
        if (chordChangeShown)
            showValue (chordChange, labelOfChordChangeAction (shownChordChange), shownChordChange);
    }

    /** Selects the entry with the label. An action the lists don't offer (one of the developer
        entries outside developer mode, or one no list names) is shown by its number and kept as it
        is unless the user picks another entry: OK must never turn it into "No action". */
    static void showValue (juce::ComboBox& box, const juce::String& label, int value)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == label)
            {
                box.setSelectedItemIndex (i, juce::dontSendNotification);
                return;
            }
        // A developer entry outside developer mode shows its label; an action no entry names shows
        // as, say, "Action 1005". Either way the box then has no selected id.
        box.setText (label.isNotEmpty() ? label : "Action " + juce::String (value), juce::dontSendNotification);
    }

    int slotValue (int i) const
    {
        const auto& box = *chains[(size_t)i];
        // With no selected id, the box still shows the text set by showValue, so the parsed value
        // is returned: a slot holding 18 outside developer mode stays 18 rather than becoming 0.
        return box.getSelectedId() != 0 ? actionOfLabel (box.getText()) : shownSlots[(size_t)i];
    }

    int chordChangeValue() const
    {
        return chordChange.getSelectedId() != 0 ? chordChangeActionOfLabel (chordChange.getText()) : shownChordChange;
    }

    void copy()
    {
        juce::Array<int> slots;
        for (int i = 0; i < 5; ++i)
            slots.add (slotValue (i));
        // Slots 5 and 6 and a hidden chord-change list are not taken from working, so copyText
        // fills in zeros and omits the action.
        const auto text = copyText (slots, chordChangeShown, chordChangeValue());
        if (host != nullptr)
        {
            host->setStringVariable ("copyStringInputTransformer", text);
            // The system clipboard gets the text only in developer mode; otherwise the copy lives
            // only in the host variable.
            if (host->isDevMode())
                juce::SystemClipboard::copyTextToClipboard (text);
        }
        // Paste becomes available as soon as something has been copied.
        pasteButton.setEnabled (true);
    }

    void choosePreset()
    {
        juce::PopupMenu menu;
        const auto names = presetNames();
        for (int i = 0; i < names.size(); ++i)
            menu.addItem (i + 1, names[i]);
        // The menu answers later, so the callback checks the SafePointer in case the window has
        // been deleted in the meantime.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetsButton),
                            [safe = juce::Component::SafePointer<EditorWindow> (this)] (int chosen)
                            {
                                // chosen is 0 when the menu is dismissed without a pick.
                                if (safe != nullptr && chosen > 0)
                                    safe->showTransformer (presetText (chosen));
                            });
    }

    PageHost* host;
    const bool chordChangeShown;
    InputTransformer working;
    std::vector<std::unique_ptr<juce::ComboBox>> chains;
    std::array<int, 5> shownSlots{};
    int shownChordChange = 0;
    juce::ComboBox chordChange;
    juce::Component buttonRow;
    juce::TextButton resetButton{ "Reset" }, copyButton{ "Copy" }, pasteButton{ "Paste" }, presetsButton{ "Presets" };
    std::optional<WindowBoundsKeeper> placement;
};
} // namespace

void show (const juce::String& text, juce::Component* relativeTo, PageHost* host, bool withChordChangeAction,
           std::function<void (const juce::String&)> onResult)
{
    // Created with new; passing true as the last argument of enterModalState hands its deletion to
    // JUCE once it is dismissed.
    auto* window = new EditorWindow (text, host, withChordChangeAction);
    if (relativeTo != nullptr)
        window->centreAroundComponent (relativeTo, window->getWidth(), window->getHeight());
    // Called after centring, so the kept position is the centred one.
    window->keepInPlace();
    window->setVisible (true);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [window, onResult = std::move (onResult)] (int result)
                                 {
                                     // The window is still alive while this callback runs, so the
                                     // lists can be read; any result other than 2 becomes
                                     // "cancel".
                                     const auto answer = result == 2 ? window->resultText() : juce::String ("cancel");
                                     if (onResult)
                                         onResult (answer);
                                 }),
                             true);
}
} // namespace InputTransformerMenu

// Forwards to InputTransformerMenu::show, which owns the window and the callback from here on.
void InputTransformer::showMenu (const juce::String& text, juce::Component* relativeTo, PageHost* host,
                                 bool withChordChangeAction, std::function<void (const juce::String&)> onResult)
{
    InputTransformerMenu::show (text, relativeTo, host, withChordChangeAction, std::move (onResult));
}
