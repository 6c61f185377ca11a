#pragma once

#include "subprojects/EditButton.h"
#include "subprojects/InputTransformButton.h"
#include "subprojects/SubProject.h"

class PageModel;
class PatternActions;

/**
    The chord-transform engine: builds the current page from up to four rows of page presets (a
    chords row and the melody rows top, bottom and extra), each transformed by its settings, plus
    page-wide settings. The chords preset becomes the page's parent patterns; every melody row
    attaches one randomly chosen pattern group of its preset to each chord group. All draws come
    from one generator seeded with the page's seed: the same seed and settings give the same page.

    Presets: data folder / "chords" for the chords row, data folder / "merged" for the others.
*/
class SubProjectLyrandel : public SubProject
{
public:
    static constexpr const char* quickstartAddress = "https://www.brightmoss.com/lyrandel-quickstart";
    static constexpr const char* welcomeTitle = "Welcome!";
    static juce::String welcomeText();

    /** The 14 parameters of one row, named by the row's prefix. */
    struct Row
    {
        Row (SubProjectLyrandel& engine, const juce::String& prefix, int y);

        juce::String prefix;
        SubProjectParameterString pattern;
        SubProjectParameterDouble velocity;
        SubProjectParameterString octave;
        SubProjectParameterString repeat;
        SubProjectParameterString speed;
        SubProjectParameterString solo;
        SubProjectParameterString mute;
        SubProjectParameterString channel;
        SubProjectParameterString fx1;
        SubProjectParameterString fx2;
        SubProjectParameterString ownPattern;
        EditButton edit;
        SubProjectParameterString inputTransformData;
        InputTransformButton inputTransform;

        /** The row's parameters shown or hidden with its preset. */
        juce::Array<SubProjectParameter*> rowControls();
    };

    explicit SubProjectLyrandel (SubProjectHost& host);
    ~SubProjectLyrandel() override;

    juce::String getName() const override { return "Lyrandel"; }
    void generate() override;
    void firstStart() override;
    void beforePageFileLoad() override;
    void afterXmlRead() override;
    void beforeGenerateButtonUpdate() override { updateRowStates(); }

    void updateRowStates();
    void updateChordsRepeatVisibility();
    /** Whether the row's three placeholder labels show (its controls are hidden). */
    bool isPlaceholderShown (const juce::String& rowName) const;

    /** "top", "chords", "bottom" or "extra"; null for other names. */
    Row* findRow (const juce::String& rowName);
    const Row* findRow (const juce::String& rowName) const;
    int getRowOctave (const juce::String& rowName) const;
    double getRowVelocity (const juce::String& rowName) const;
    juce::String getRowSpeed (const juce::String& rowName) const;
    bool isRowRepeatOn (const juce::String& rowName) const;
    int getRowChannel (const juce::String& rowName) const;
    juce::String getRowInputTransformData (const juce::String& rowName) const;

    /** Applies the row's (rowPass) or the page's FX item of the slot (1 or 2) to the pattern. */
    void applyTransformItem (int slot, const juce::String& rowTitle, PatternActions& actions, bool rowPass) const;

    /** Re-reads the pattern choosers' preset lists from the folders. */
    void refreshPresetLists();
    const juce::File& getChordsPresetFolder() const noexcept { return chordsPresetFolder; }
    const juce::File& getMergedPresetFolder() const noexcept { return mergedPresetFolderA; }

    bool isGenerating() const noexcept { return generating; }
    bool wasWelcomeShown() const noexcept { return welcomeShown; }

private:
    bool generating = false;
    bool rememberedState = false;
    juce::Array<int> rememberedChannels;
    juce::File chordsPresetFolder, mergedPresetFolderB, mergedPresetFolderA;
    bool welcomeShown = false;

public:
    Row top, chords, bottom, extra;
    SubProjectParameterString operationMode;
    SubProjectParameterString arpMode;
    SubProjectParameterString tripletize;
    SubProjectParameterString globalInputTransformData;
    InputTransformButton globalInputTransform;
    SubProjectParameterString fx1;
    SubProjectParameterString fx2;

private:
    std::array<bool, 4> placeholderShown{}; // top, chords, bottom, extra
};
