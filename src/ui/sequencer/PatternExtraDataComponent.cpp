/*
 * Builds an editor for a step's extra data. It has nine rows, each with a probability slider from
 * 0 to 100, and the six keys from "n" onwards also get a value list. The rows sit under three
 * heading labels, with Reset, Copy, Paste, OK and Cancel below. showStep records the step's extra
 * data as text and fills the controls through readStep. Every slider or list change calls
 * writeKey, which writes that key straight into the step. OK only lets go of the step, Cancel
 * rewrites the step from the saved text, and Copy and Paste exchange text through one static
 * string.
 */
#include "ui/sequencer/PatternExtraDataComponent.h"

#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "patterns/StepData.h"

namespace
{
/** One entry of a value list: its text and the value it stands for; an empty text is a separator. */
struct ValueItem
{
    juce::String text;
    int value = 0;
};

// Fifteen entries: Up/down S to XXL take 101–105, Up takes 1–5 and Down takes -1 to -5, so "Down
// L" is -3.
std::vector<ValueItem> upDownItems()
{
    const char* sizes[] = { "S", "M", "L", "XL", "XXL" };
    std::vector<ValueItem> items;
    for (int i = 0; i < 5; ++i)
        items.push_back ({ juce::String ("Up/down ") + sizes[i], 101 + i });
    for (int i = 0; i < 5; ++i)
        items.push_back ({ juce::String ("Up ") + sizes[i], 1 + i });
    for (int i = 0; i < 5; ++i)
        items.push_back ({ juce::String ("Down ") + sizes[i], -1 - i });
    return items;
}

// Builds 3 × count entries as 100 + i, i and -i; for a count of 2 the values are 101, 102, 1, 2,
// -1, -2.
std::vector<ValueItem> plusMinusItems (int count)
{
    std::vector<ValueItem> items;
    for (int i = 1; i <= count; ++i)
        items.push_back ({ "+/- " + juce::String (i), 100 + i });
    for (int i = 1; i <= count; ++i)
        items.push_back ({ "+ " + juce::String (i), i });
    for (int i = 1; i <= count; ++i)
        items.push_back ({ "- " + juce::String (i), -i });
    return items;
}

// The fixed values are not contiguous; the two loops append Scale +1 to +7 as 67–73 and Scale -1
// to -7 as 77–83.
std::vector<ValueItem> noteMoveItems()
{
    std::vector<ValueItem> items{ { "1 semitone up", 1 },
                                  { "1 semitone down", 2 },
                                  { "2 semitones up", 3 },
                                  { "2 semitones down", 4 },
                                  {},
                                  { "Close chord bass", 30 },
                                  { "Close scale tonic", 31 },
                                  { "Close scale 5th", 32 },
                                  { "Close tonic or 5th", 33 },
                                  { "Close chord note", 36 },
                                  {},
                                  { "Next or equal chord bass", 60 },
                                  { "Next or equal scale tonic", 61 },
                                  { "Next or equal scale 5th", 62 },
                                  { "Next or equal tonic or 5th", 63 },
                                  { "Next chord note", 64 },
                                  {},
                                  { "Close scale disharmonic", 35 },
                                  { "Next scale disharmonic", 66 },
                                  {} };
    for (int i = 1; i <= 7; ++i)
        items.push_back ({ "Scale +" + juce::String (i), 66 + i });
    for (int i = 1; i <= 7; ++i)
        items.push_back ({ "Scale -" + juce::String (i), 76 + i });
    return items;
}

// Plain entries take 2–6 and 21–25, the octave entry 40, and the octave-plus entries 41–45 and
// 61–65; the empty entries become separators.
std::vector<ValueItem> addNoteItems()
{
    std::vector<ValueItem> items;
    for (int i = 1; i <= 5; ++i)
        items.push_back ({ "Add extra note: + " + juce::String (i), 1 + i });
    for (int i = 1; i <= 5; ++i)
        items.push_back ({ "Add extra note: - " + juce::String (i), 20 + i });
    items.push_back ({});
    items.push_back ({ "Add extra note: + Octave", 40 });
    items.push_back ({});
    for (int i = 1; i <= 5; ++i)
        items.push_back ({ "Add extra note: + " + juce::String (i) + " (+ Oct)", 40 + i });
    for (int i = 1; i <= 5; ++i)
        items.push_back ({ "Add extra note: - " + juce::String (i) + " (+ Oct)", 60 + i });
    return items;
}

// Added to every value to form the ComboBox item id, because JUCE reserves id 0 for no selection;
// the lowest value, -7, becomes 993.
constexpr int extraDataMenuIdOffset = 1000;

// Indices 0–8 label the keys in the order of keys[]; 9–11 are the headings that resized() places.
const char* const labelTexts[] = { "Turn step into '-'",
                                   "Turn step into '#'",
                                   "Resume playing notes",
                                   "Randomize note",
                                   "Randomize velocity",
                                   "Randomize octave",
                                   "Randomize strum",
                                   "Rand. note move",
                                   "Rand. add note",
                                   "Probability:",
                                   "Effect:",
                                   "If step is a note:" };
} // namespace

juce::String& PatternExtraDataComponent::clipboardText()
{
    // A function-local static, so every instance in the process shares one string, created on
    // first use.
    static juce::String text;
    return text;
}

int PatternExtraDataComponent::valueListIndexOf (int keyIndex)
{
    // Keys 0–2 ("-", "#", "r") have no list; keys 3–8 map to lists 0–5, so "m" at 7 maps to list
    // 4.
    return keyIndex >= 3 ? keyIndex - 3 : -1;
}

PatternExtraDataComponent::PatternExtraDataComponent (PluginModel& model)
    : pluginModel (model)
{
    for (int i = 0; i < numKeys; ++i)
    {
        auto& slider = sliders[(size_t)i];
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The range of 0–100 in steps of 1 matches the clamp in readStep, and each change writes
        // the key at once.
        slider.setRange (0.0, 100.0, 1.0);
        // Colours repeat by key index modulo the palette size.
        slider.setColour (juce::Slider::trackColourId, juce::Colour (extraDataColours[(size_t)i % extraDataColours.size()]));
        slider.onValueChange = [this, i] { writeKey (i); };
        addAndMakeVisible (slider);
    }
    for (const auto* text : labelTexts)
        addAndMakeVisible (labels.add (new juce::Label ({}, text)));

    // Listed in key order "n", "v", "o", "s", "m", "a", so list v belongs to key v + 3.
    const std::vector<ValueItem> lists[numValueKeys] = { plusMinusItems (7), upDownItems(),   plusMinusItems (2),
                                                         upDownItems(),      noteMoveItems(), addNoteItems() };
    for (int v = 0; v < numValueKeys; ++v)
    {
        auto& list = valueLists[(size_t)v];
        list.setJustificationType (juce::Justification::centredLeft);
        for (const auto& item : lists[v])
        {
            if (item.text.isEmpty())
                list.addSeparator();
            else
                list.addItem (item.text, item.value + extraDataMenuIdOffset);
        }
        const int keyIndex = v + 3;
        list.onChange = [this, keyIndex] { writeKey (keyIndex); };
        addAndMakeVisible (list);
    }

    resetButton.onClick = [this] { resetStep(); };
    copyButton.onClick = [this] { copyStep(); };
    pasteButton.onClick = [this] { pasteIntoStep(); };
    okButton.onClick = [this] { closeEdit(); };
    cancelButton.onClick = [this] { cancelEdit(); };
    for (auto* button : { &resetButton, &copyButton, &pasteButton, &okButton, &cancelButton })
        addAndMakeVisible (button);
    // Lets Escape reach keyPressed.
    setWantsKeyboardFocus (true);
}

PatternExtraDataComponent::~PatternExtraDataComponent() = default;

juce::ComboBox* PatternExtraDataComponent::getValueList (int keyIndex)
{
    const int v = valueListIndexOf (keyIndex);
    return v >= 0 && v < numValueKeys ? &valueLists[(size_t)v] : nullptr;
}

juce::TextButton& PatternExtraDataComponent::getButton (const juce::String& name)
{
    // Looks the button up by its text; an unknown name asserts in debug builds and falls back to
    // the OK button.
    for (auto* button : { &resetButton, &copyButton, &pasteButton, &okButton, &cancelButton })
        if (button->getButtonText() == name)
            return *button;
    jassertfalse;
    return okButton;
}

void PatternExtraDataComponent::showStep (StepData* newStep)
{
    // The text is taken before readStep and before any edit, so Cancel can restore it; a null step
    // shows zero and no selection everywhere.
    step = newStep;
    textBeforeEditing = step != nullptr ? step->extradataToText() : juce::String();
    readStep();
}

void PatternExtraDataComponent::readStep()
{
    // A key's first value is its probability, clamped to 0–100, and its second is the list value;
    // "v" holding {40, -2} shows 40 and selects id 998, "Down M".
    for (int i = 0; i < numKeys; ++i)
    {
        const auto values = step != nullptr ? step->getExtradataValues (keys[i]) : juce::Array<int>();
        // No notification, so showing values does not call writeKey and rewrite the step.
        sliders[(size_t)i].setValue (values.isEmpty() ? 0.0 : (double)juce::jlimit (0, 100, values[0]),
                                     juce::dontSendNotification);
        if (auto* list = getValueList (i))
        {
            // A value the list does not offer shows as no selection rather than as another value.
            const int id = values.size() > 1 ? values[1] + extraDataMenuIdOffset : 0;
            list->setSelectedId (list->indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);
        }
    }
}

void PatternExtraDataComponent::writeKey (int keyIndex)
{
    if (step == nullptr)
        return;
    // Builds {probability} or {probability, list value} and replaces the key; "n" at 30 with "+ 2"
    // chosen writes {30, 2}.
    const int probability = (int)sliders[(size_t)keyIndex].getValue();
    juce::Array<int> values{ probability };
    if (auto* list = getValueList (keyIndex))
    {
        int id = list->getSelectedId();
        if (id == 0)
        {
            // Only values of the list are written: without a choice yet, the first one stands.
            if (probability == 0)
            {
                // A zero probability with nothing chosen stores {0} with no value and leaves the
                // list unselected.
                step->setExtradataKey (keys[keyIndex], { 0 });
                return;
            }
            // Picks the first item, e.g. "+/- 1" (value 101) for "n"; no notification, so writeKey
            // is not entered again.
            id = list->getItemId (0);
            list->setSelectedId (id, juce::dontSendNotification);
        }
        values.add (id - extraDataMenuIdOffset);
    }
    step->setExtradataKey (keys[keyIndex], values);
}

void PatternExtraDataComponent::closeEdit()
{
    // The step keeps every change already written; only the editor lets go of it.
    setVisible (false);
    step = nullptr;
    textBeforeEditing = {};
}

void PatternExtraDataComponent::cancelEdit()
{
    setVisible (false);
    if (step != nullptr)
    {
        // Cleared first, so only the keys of the saved text remain afterwards.
        step->clearExtradata();
        step->setExtradataFromText (textBeforeEditing);
    }
    step = nullptr;
    textBeforeEditing = {};
}

void PatternExtraDataComponent::resetStep()
{
    if (step == nullptr)
        return;
    step->clearExtradata();
    readStep();
}

void PatternExtraDataComponent::copyStep()
{
    if (step != nullptr)
        clipboardText() = step->extradataToText();
}

void PatternExtraDataComponent::pasteIntoStep()
{
    if (step == nullptr)
        return;
    // Cleared first, as in cancelEdit, so the pasted text replaces the step's keys instead of
    // joining them.
    step->clearExtradata();
    step->setExtradataFromText (clipboardText());
    readStep();
}

bool PatternExtraDataComponent::keyPressed (const juce::KeyPress& key)
{
    // A hidden editor takes no keys.
    if (key == juce::KeyPress::escapeKey && isShowing())
    {
        cancelEdit();
        return true;
    }
    // Other keys pass on to the parent components.
    return false;
}

void PatternExtraDataComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}

void PatternExtraDataComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // b puts the buttons 38 px above the bottom; r sizes the lists so that, starting at x 342,
    // they end 22 px short of the right edge.
    const int b = h - 38, r = w - 364;
    resetButton.setBounds (30, b, 70, 28);
    copyButton.setBounds (108, b, 70, 28);
    pasteButton.setBounds (180, b, 70, 28);
    cancelButton.setBounds (w - 164, b, 70, 28);
    okButton.setBounds (w - 92, b, 70, 28);
    labels[9]->setBounds (30, 14, 150, 16);
    labels[10]->setBounds (192, 14, 150, 16);
    labels[11]->setBounds (30, 76, 300, 16);

    // One key row: slider at x 30, label at 192, and the list (if any) one pixel higher and two
    // pixels taller than the slider.
    auto placeKey = [&] (int keyIndex, int y, bool withList)
    {
        sliders[(size_t)keyIndex].setBounds (30, y, 150, 16);
        labels[keyIndex]->setBounds (192, y, 150, 16);
        if (withList)
            getValueList (keyIndex)->setBounds (342, y - 1, r, 18);
    };
    placeKey (0, 33, false);
    placeKey (1, 52, false);
    placeKey (2, 95, false);
    // Keys "n" to "s" take rows 114, 133, 152 and 171 at a 19 px pitch; "a" and "m" follow at 190
    // and 209, in that order.
    for (int i = 0; i < 4; ++i)
        placeKey (3 + i, 114 + 19 * i, true);
    placeKey (8, 190, true); // "a"
    placeKey (7, 209, true); // "m"
}
