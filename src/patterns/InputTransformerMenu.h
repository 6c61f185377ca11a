#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class PageHost;
namespace juce
{
class Component;
class ComboBox;
} // namespace juce

/**
    The editor window of an input transformer: five chain slots, the on-chord-change action, and
    Reset, Copy, Paste and the voicing presets. The window is asynchronous: show returns at once and
    onResult gets, later on the message thread, "cancel" or the new transformer text. Slots 5 and 6
    keep the values of the given text.

    The lists and texts the window works with are here as well, so they can be checked without it.
*/
namespace InputTransformerMenu
{
/** The chain labels in menu order; "--------" is a separator. Developer entries only with devMode. */
juce::StringArray chainLabels (bool devMode);
/** The action id of a chain label; 0 for a label that is not in the menu. */
int actionOfLabel (const juce::String& label);
/** The label of an action id; empty for an id without a menu entry. */
juce::String labelOfAction (int actionId);

/** The on-chord-change labels (list ids 1 … 5) and their actions 0, 1000, 1001, 1002, 1004. */
juce::StringArray chordChangeLabels();
int chordChangeActionOfLabel (const juce::String& label);
juce::String labelOfChordChangeAction (int action);

/** The texts of the voicing presets 1 … 4 ("Calculated closed root", "Open chords", "Smooth player",
    "Smooth player without bass"); empty for any other number. */
juce::String presetText (int preset);
juce::StringArray presetNames();

/** The text Copy stores: the five slot ids joined by ",", then ",0,0_", then the chord-change action
    when it is shown and not 0. */
juce::String copyText (const juce::Array<int>& fiveSlots, bool chordChangeShown, int chordChangeAction);

/** Items into a combo box with ids from firstId on; "---…" adds a separator and takes no id; an empty
    item, or any item while the id is 0, is skipped but takes an id. Nothing without a combo box. */
void addComboBoxItems (juce::ComboBox* box, int firstId, const juce::StringArray& items);

/** Opens the window over relativeTo (may be null) for the text. host gives the developer flag and the
    shared copy text "copyStringInputTransformer"; it may be null. */
void show (const juce::String& text, juce::Component* relativeTo, PageHost* host, bool withChordChangeAction,
           std::function<void (const juce::String&)> onResult);
} // namespace InputTransformerMenu
