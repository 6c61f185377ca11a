/*
 * Builds the chord-transform engine's controls and keeps their visibility in step with their
 * values. Each of the four rows is a Row of parameters named by the row's prefix, and page-wide
 * settings sit below them. The pattern choosers are filled from the data folder's "chords" and
 * "merged" preset folders. updateRowStates hides the controls of rows that have neither a preset
 * nor solo, both before the generate button updates and after an XML read. The channel settings
 * are remembered before a page file loads, so that a file with every row on channel 1 does not
 * reset them.
 */
#include "subprojects/SubProjectLyrandel.h"

#include "base/UserDialogs.h"
#include "patterns/PatternActions.h"
#include "subprojects/ChordTransformItems.h"
#include "subprojects/PresetVariants.h"
#include "subprojects/SubProjectHost.h"

namespace
{
// Passed as the velocity slider's last argument, which sets its text box.
constexpr int noTextBox = 0;

// Channels are stored as text: "1" to "16", in order.
juce::StringArray channelOptions()
{
    juce::StringArray options;
    for (int channel = 1; channel <= 16; ++channel)
        options.add (juce::String (channel));
    return options;
}

// Takes the list by value and puts the nothing item at index 0, so an empty folder still gives a
// one-item chooser.
juce::StringArray withNothingFirst (juce::StringArray names)
{
    names.insert (0, ChordTransformItems::nothing);
    return names;
}
} // namespace

// Every parameter name is the prefix plus a suffix, for example "topVelocity". Controls sit at the
// row's y, with repeat, edit and the transform button 29 below it. Only the chords row starts on a
// preset ("04s beat") and uses the "chords" FX list; the other rows start on nothing and use
// "nonchords". The edit button works on pattern and ownPattern, and the transform button writes
// inputTransformData; both stored strings are hidden.
SubProjectLyrandel::Row::Row (SubProjectLyrandel& engine, const juce::String& prefixToUse, int y)
    : prefix (prefixToUse),
      pattern (engine, prefix + "Pattern", "Pattern", 240, 25, 184, y, true, { ChordTransformItems::nothing },
               prefix == "chords" ? "04s beat" : ChordTransformItems::nothing, "comboboxWithArrows"),
      velocity (engine, prefix + "Velocity", "Vel.", 38, 25, 437, y, true, 0.0, 1.0, 1.0, "slider", "", noTextBox),
      octave (engine, prefix + "Octave", "Octave", 60, 25, 486, y, true, { "+3", "+2", "+1", "0", "-1", "-2", "-3" }, "0",
              "combobox"),
      repeat (engine, prefix + "Repeat", "Repeat", 50, 18, 259, y + 29, true, { "On", "Off" }, "On", "buttonInv"),
      speed (engine, prefix + "Speed", "Speed", 65, 25, 547, y, true, { "2x", "1x", "0.5x" }, "1x", "combobox"),
      solo (engine, prefix + "Solo", "S", 21, 21, 33, y + 22, true, { "Off", "On" }, "Off", "button"),
      mute (engine, prefix + "Mute", "M", 21, 21, 55, y + 22, true, { "Off", "On" }, "Off", "button"),
      channel (engine, prefix + "Channel", "Channel", 57, 25, 97, y, true, channelOptions(), "1", "combobox"),
      fx1 (engine, prefix + "Fx1", "FX 1", 191, 21, 682, y - 1, true,
           ChordTransformItems::list (prefix == "chords" ? "chords" : "nonchords"), ChordTransformItems::nothing, "combobox"),
      fx2 (engine, prefix + "Fx2", "FX 2", 191, 21, 682, y + 21, true,
           ChordTransformItems::list (prefix == "chords" ? "chords" : "nonchords"), ChordTransformItems::nothing, "combobox"),
      ownPattern (engine, prefix + "OwnPattern", "FX 2", 191, 21, 682, y + 21, true, {}, "", "hidden"),
      edit (engine, pattern, ownPattern, prefix + "Edit", "Edit", 50, 18, 359, y + 29),
      inputTransformData (engine, prefix + "InputTransformData", "FX 2", 191, 21, 682, 121, true, {}, "", "hidden"),
      inputTransform (engine, inputTransformData, prefix + "InputTransform", "CFX", 38, 18, 315, y + 29)
{
}

// Pattern, repeat and edit are left out: the pattern chooser stays visible, and repeat has its own
// rule in updateRowStates.
juce::Array<SubProjectParameter*> SubProjectLyrandel::Row::rowControls()
{
    return { &velocity, &octave, &speed, &solo, &mute, &channel, &fx1, &fx2, &ownPattern, &inputTransformData, &inputTransform };
}

SubProjectLyrandel::SubProjectLyrandel (SubProjectHost& hostToUse)
    : SubProject (hostToUse),
      top (*this, "top", 100),
      chords (*this, "chords", 31),
      bottom (*this, "bottom", 169),
      extra (*this, "extra", 238),
      operationMode (*this, "operationMode", "Mode", 193, 21, 74, 338, true, { "Restart on chord change", "Keep on running" },
                     "Restart on chord change", "combobox"),
      arpMode (*this, "arpMode", "Arp", 193, 21, 74, 363, true, { "Constant direction", "Octave cycle" }, "Constant direction",
               "combobox"),
      tripletize (*this, "tripletize", "Tripletize", 70, 21, 289, 338, true, { "Off", "On" }, "Off", "button"),
      globalInputTransformData (*this, "globalInputTransformData", "", 191, 21, 682, 121, true, {}, "", "hidden"),
      globalInputTransform (*this, globalInputTransformData, "globalInputTransform", "Page CFX", 70, 21, 289, 363),
      fx1 (*this, "fx1", "FX 1", 214, 21, 411, 338, true, ChordTransformItems::list ("fx"), ChordTransformItems::nothing,
           "combobox"),
      fx2 (*this, "fx2", "FX 2", 214, 21, 411, 363, true, ChordTransformItems::list ("fx"), ChordTransformItems::nothing,
           "combobox")
{
    editorWidth = 900;
    editorHeight = 510;
    pageViewShowRaster = 1;
    pageViewWanted = 1;
    pageViewShowSwing = 1;
    scaleChooserMode = 0;
    engineTickMode = 0;

    // Folders are taken once, here; refreshPresetLists rereads their contents but not the paths.
    chordsPresetFolder = hostToUse.getDataFolder().getChildFile ("chords");
    mergedPresetFolderB = hostToUse.getDataFolder().getChildFile ("merged");
    // A and B both point at "merged". Top and extra fill their choosers from A and bottom from B,
    // so all three melody rows offer the same presets.
    mergedPresetFolderA = mergedPresetFolderB;
    refreshPresetLists();

    // Only changing a row's pattern gets a new seed. Any other edit regenerates with the same
    // seed.
    for (auto* parameter : getParameters())
        parameter->setNewSeedOnChange (false);
    for (auto* row : { &top, &chords, &bottom, &extra })
    {
        row->pattern.setNewSeedOnChange (true);
        // These settings are marked to count only when they differ from their default.
        for (SubProjectParameter* p :
             { (SubProjectParameter*)&row->fx1, (SubProjectParameter*)&row->fx2, (SubProjectParameter*)&row->ownPattern,
               (SubProjectParameter*)&row->inputTransformData, (SubProjectParameter*)&row->solo, (SubProjectParameter*)&row->mute,
               (SubProjectParameter*)&row->channel })
            p->countOnlyWhenNotDefault();
    }
    // The page-wide FX, arp mode and global transform data are marked the same way.
    for (SubProjectParameter* p : { (SubProjectParameter*)&fx1, (SubProjectParameter*)&fx2, (SubProjectParameter*)&arpMode,
                                    (SubProjectParameter*)&globalInputTransformData })
        p->countOnlyWhenNotDefault();

    // Each pattern is given a condition on containing "Random", and each FX slot one on not being
    // nothing.
    for (auto* row : { &top, &chords, &bottom, &extra })
        addCondition (row->pattern, "contains", "Random");
    addCondition (fx1, "isNot", ChordTransformItems::nothing);
    addCondition (fx2, "isNot", ChordTransformItems::nothing);
    for (auto* row : { &top, &chords, &bottom, &extra })
    {
        addCondition (row->fx1, "isNot", ChordTransformItems::nothing);
        addCondition (row->fx2, "isNot", ChordTransformItems::nothing);
    }

    // Labels go below by default. The patterns, the FX slots and the page-wide choosers then
    // override that.
    putLabelsBelow();
    for (auto* row : { &top, &chords, &bottom, &extra })
    {
        row->pattern.placeLabelBelowIndented();
        row->fx1.placeLabelLeft (33, 21);
        row->fx2.placeLabelLeft (33, 21);
    }
    operationMode.placeLabelLeft (47, 21);
    arpMode.placeLabelLeft (47, 21);
    tripletize.placeLabelLeft (0, 25);
    fx1.placeLabelLeft (33, 21);
    fx2.placeLabelLeft (33, 21);
}

SubProjectLyrandel::~SubProjectLyrandel()
{
    // Called here while the engine's members still exist.
    deleteComponent();
}

void SubProjectLyrandel::refreshPresetLists()
{
    // The chords row reads its own folder, and the three melody rows read the merged ones.
    const auto listA = withNothingFirst (listPresetBaseNames (mergedPresetFolderA));
    const auto listB = withNothingFirst (listPresetBaseNames (mergedPresetFolderB));
    const auto listC = withNothingFirst (listPresetBaseNames (chordsPresetFolder));
    top.pattern.setOptions (listA);
    chords.pattern.setOptions (listC);
    bottom.pattern.setOptions (listB);
    extra.pattern.setOptions (listA);
}

//==============================================================================
SubProjectLyrandel::Row* SubProjectLyrandel::findRow (const juce::String& rowName)
{
    // Only the four lower-case prefixes match. The capitalised titles used during generation do
    // not.
    if (rowName == "top")
        return &top;
    if (rowName == "chords")
        return &chords;
    if (rowName == "bottom")
        return &bottom;
    if (rowName == "extra")
        return &extra;
    return nullptr;
}

const SubProjectLyrandel::Row* SubProjectLyrandel::findRow (const juce::String& rowName) const
{
    // Shares the non-const lookup. Nothing is changed through the pointer it returns.
    return const_cast<SubProjectLyrandel*> (this)->findRow (rowName);
}

// Returns 0 for an unknown row or text. The option index maps to a shift: "+3" is index 0 and
// gives 3, "0" is index 3 and gives 0, "-3" is index 6 and gives -3.
int SubProjectLyrandel::getRowOctave (const juce::String& rowName) const
{
    const auto* row = findRow (rowName);
    if (row == nullptr)
        return 0;
    const auto text = row->octave.getValue();
    static const juce::StringArray shifts{ "+3", "+2", "+1", "0", "-1", "-2", "-3" };
    const int index = shifts.indexOf (text);
    return index < 0 ? 0 : 3 - index;
}

// Unknown rows give neutral values: velocity 1.0, empty speed, repeat off and channel 0. Channel 0
// is outside the 1-16 range a real row holds.
double SubProjectLyrandel::getRowVelocity (const juce::String& rowName) const
{
    const auto* row = findRow (rowName);
    return row == nullptr ? 1.0 : row->velocity.getValue();
}

juce::String SubProjectLyrandel::getRowSpeed (const juce::String& rowName) const
{
    const auto* row = findRow (rowName);
    return row == nullptr ? juce::String() : row->speed.getValue();
}

bool SubProjectLyrandel::isRowRepeatOn (const juce::String& rowName) const
{
    const auto* row = findRow (rowName);
    return row != nullptr && row->repeat.getValue() == "On";
}

int SubProjectLyrandel::getRowChannel (const juce::String& rowName) const
{
    const auto* row = findRow (rowName);
    return row == nullptr ? 0 : row->channel.getValue().getIntValue();
}

juce::String SubProjectLyrandel::getRowInputTransformData (const juce::String& rowName) const
{
    const auto* row = findRow (rowName);
    return row == nullptr ? juce::String() : row->inputTransformData.getValue();
}

//==============================================================================
void SubProjectLyrandel::updateRowStates()
{
    // The edit and transform buttons are refreshed before visibility is decided.
    for (auto* row : { &top, &chords, &bottom, &extra })
        row->edit.refresh (-1);
    for (auto* row : { &top, &chords, &bottom, &extra })
        row->inputTransform.refresh (-1);
    globalInputTransform.refresh (-1);

    // Placeholder slots are matched by the row itself, not by loop order, so the array stays in
    // top, chords, bottom, extra order.
    for (auto* row : { &chords, &top, &bottom, &extra })
    {
        // A row shows when it has a preset or is soloed. Solo keeps an empty row's controls
        // reachable.
        const bool shown = row->pattern.getValue() != ChordTransformItems::nothing || row->solo.getValue() == "On";
        for (auto* control : row->rowControls())
            control->setVisible (shown);
        if (row == &chords)
            updateChordsRepeatVisibility();
        else
            row->repeat.setVisible (shown);

        const int index = row == &top ? 0 : row == &chords ? 1 : row == &bottom ? 2 : 3;
        placeholderShown[(size_t)index] = ! shown;
    }
}

void SubProjectLyrandel::updateChordsRepeatVisibility()
{
    // A MultiPlay item in either chords FX slot hides repeat, because generation then sets repeat
    // from the item's text (see generate). Otherwise the same preset-or-solo rule applies as for
    // the other rows.
    if (chords.fx1.getValue().contains ("Make it MultiPlay") || chords.fx2.getValue().contains ("Make it MultiPlay"))
        chords.repeat.setVisible (false);
    else
        chords.repeat.setVisible (chords.pattern.getValue() != ChordTransformItems::nothing || chords.solo.getValue() == "On");
}

bool SubProjectLyrandel::isPlaceholderShown (const juce::String& rowName) const
{
    // Same order as placeholderShown. Any other name gives false.
    static const juce::StringArray names{ "top", "chords", "bottom", "extra" };
    const int index = names.indexOf (rowName);
    return index >= 0 && placeholderShown[(size_t)index];
}

void SubProjectLyrandel::beforePageFileLoad()
{
    // Sets the flag and takes a snapshot of the four channels, in row order, before the file
    // overwrites them.
    rememberedState = true;
    rememberedChannels.clearQuick();
    for (auto* row : { &top, &chords, &bottom, &extra })
        rememberedChannels.add (row->channel.getValue().getIntValue());
}

void SubProjectLyrandel::afterXmlRead()
{
    // Only reads that follow beforePageFileLoad restore channels; other XML reads skip this part.
    if (rememberedState)
    {
        // When every row is on "1" after the load, the remembered channels are written back, for
        // example 3, 1, 2, 5. Any other channel mix from the file is kept.
        bool allOnFirstChannel = true;
        for (auto* row : { &top, &chords, &bottom, &extra })
            allOnFirstChannel = allOnFirstChannel && row->channel.getValue() == "1";
        if (allOnFirstChannel)
        {
            int index = 0;
            for (auto* row : { &top, &chords, &bottom, &extra })
            {
                // Uses 0 if fewer than four channels were remembered.
                const int remembered = index < rememberedChannels.size() ? rememberedChannels[index] : 0;
                row->channel.setValue (juce::String (remembered), -1, false);
                ++index;
            }
        }
    }
    // Cleared in every case, so the next read without a preceding page load restores nothing.
    rememberedState = false;
    updateRowStates();
}

//==============================================================================
juce::String SubProjectLyrandel::welcomeText()
{
    return juce::String ("Lyrandel is a flexible and powerful songwriting engine.\nThe presets and extra packages will already "
                         "give you a lot of material to work with.\n")
           + "\nIt is highly recommended to watch the short quickstart tutorial.\n"
           + "Within a few minutes, you will learn to create your own chord transformers.";
}

void SubProjectLyrandel::firstStart()
{
    // welcomeShown stops repeats within this instance, and the marker file stops them in later
    // instances.
    if (welcomeShown)
        return;
    welcomeShown = true;

    const auto marker = getHost().getSettingsFolder().getChildFile ("instructionsShown.dat");
    if (marker.existsAsFile())
        return;
    // The marker is written before the dialog is looked up. With no dialogs the welcome is skipped
    // and is still never offered again.
    marker.getParentDirectory().createDirectory();
    marker.replaceWithText ({});

    auto* dialogs = getHost().getUserDialogs();
    if (dialogs == nullptr)
        return;
    auto& host = getHost();
    // The callback runs later. It captures the host rather than the engine, and only the first
    // button opens the tutorial.
    dialogs->askTwoButtonsAsync (welcomeTitle, welcomeText(), "Watch quickstart tutorial", "Cancel",
                                 [&host] (bool watch)
                                 {
                                     if (watch)
                                         host.openWebPage (quickstartAddress);
                                 });
}
