#pragma once

#include "ui/ChordProgressionDisplayComponent.h"
#include "ui/ScaleChooserComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginModel;
class GeneratorModel;
class ChordProgressionModel;
class PatchModel;
class PatchModelMidiDragDropComponent;

/**
    The edit-chords page (generator page 1): the progression as a piano roll whose chords are
    edited from a menu, the scale that goes with it (with suggestions), the generator's dice and
    menu, a drag area that exports the chords as a MIDI file, and "OK" (on to the patches) or
    "Load other chords" (back to the choose page). While the host plays, the generator model
    loops the progression itself and the display marks the chord being played.

    The drag area exports the page's own "Chords" patch, rendered from the current progression
    whenever it changes while this page is shown.
*/
class ChordProgressionEditComponent : public juce::Component, public juce::ActionListener, private juce::AsyncUpdater
{
public:
    explicit ChordProgressionEditComponent (PluginModel& pluginModel);
    ~ChordProgressionEditComponent() override;

    /** Shows the buttons that apply; unless fromPlayer also re-reads the display and the scale
        and renders the chords patch again. */
    void update (bool fromPlayer, const juce::String& message);

    /** "OK": accepts a changed progression (the patches are then generated for it and it goes to
        the recent folder), or just goes back to the patches when it did not change. */
    void finishEditing();
    /** "Load other chords". */
    void loadOtherChords();
    void showScaleSuggestions();
    /** The dice: the remembered generator again, or the first one. */
    void rollDice();
    void showMoreMenu();

    /** Renders the chords patch now when the page shows and the progression changed since. */
    void renderChordsPatchIfDue();

    ChordProgressionDisplayComponent& getDisplay() noexcept { return display; }
    PatchModel& getChordsPatch() noexcept { return *chordsPatch; }
    /** The drag area of the chords patch. */
    PatchModelMidiDragDropComponent& getChordsDragArea() noexcept { return *chordsDragArea; }
    ScaleChooserComponent& getScaleChooser() noexcept { return scaleChooser; }
    juce::TextButton& getSuggestionsButton() noexcept { return suggestionsButton; }
    juce::Button& getDiceButton() noexcept { return diceButton; }
    juce::TextButton& getMoreButton() noexcept { return moreButton; }
    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    void actionListenerCallback (const juce::String& message) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;
    bool isShown() const;

    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    ChordProgressionModel& chordProgression;

    std::unique_ptr<PatchModel> chordsPatch;
    /** The text of the progression the chords patch was last rendered from. */
    juce::String renderedText;

    ChordProgressionDisplayComponent display;
    std::unique_ptr<PatchModelMidiDragDropComponent> chordsDragArea;
    juce::Label scaleLabel{ {}, "Associated scale:" };
    ScaleChooserComponent scaleChooser;
    juce::TextButton suggestionsButton{ "Suggested scales..." };
    juce::DrawableButton diceButton{ "generateButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton moreButton{ "More" };
    juce::TextButton playButton{ "Play" };
    juce::TextButton backButton{ "Load other chords" };
    juce::TextButton okButton{ "OK" };

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionEditComponent)
};
