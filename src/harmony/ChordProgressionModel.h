#pragma once

#include "harmony/GeneratorDefinitions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <map>

class ChordProgressionHost;
class UserDialogs;

/**
    The chord progression every patch plays over, kept twice: ORIGINAL (as loaded, imported or
    generated, normalised to a grid) and CURRENT (voiced: bass notes completed, octaves placed),
    each as a sequence and as a one-track MIDI file at 96 ticks per quarter note.

    Messages ("cpm…") are sent only while the host (the generator model that owns it) notifies.
    Message boxes, file dialogs, menus and the clipboard go through the host's UserDialogs;
    without them nothing is shown and dialogs and menus count as dismissed. Message thread only.
*/
class ChordProgressionModel : public juce::ActionBroadcaster
{
public:
    /** The host is the owner, whose settings, dialogs, tempo, scale, hash and notify flag it uses. */
    explicit ChordProgressionModel (ChordProgressionHost& host);
    ~ChordProgressionModel() override;

    void sendGuarded (const juce::String& message);

    //==============================================================================
    /** The whole ".cps" text: ORIGINAL section, "^", CURRENT section. */
    juce::String toCpsText() const;
    /** Replaces both versions from a whole text; a text without two non-empty parts changes
        nothing and returns false. */
    bool setFromCpsText (const juce::String& text, bool updateHashOnly);

    /** The metre used for bar lengths (4/4 after every reset); a metre that is not valid
        (isValidMetre) gives 4/4. */
    void setTimeSignature (int numerator, int denominator);

    int getTimeSignatureNumerator() const noexcept { return timeSignatureNumerator; }
    /** Ticks of one bar of the metre (96 a quarter). */
    int getTicksPerBar() const noexcept;
    int getTimeSignatureDenominator() const noexcept { return timeSignatureDenominator; }

    /** Block chords on the grid (quarter notes), one per change, ending on a bar line. */
    juce::MidiMessageSequence normaliseProgression (juce::MidiMessageSequence sequence, double grid) const;
    /** CURRENT from ORIGINAL with voicing; hands it to the player; "cpmChordProgressionUpdate". */
    void applyNewProgression();
    /** CURRENT becomes ORIGINAL without voicing; hands it over; "cpmChordProgressionUpdate". */
    void copyOriginalToCurrent();
    /** Sets the generator scale to the best fitting scale of ORIGINAL (a warning when none fits). */
    void fitScaleToProgression();
    /** Fitting scale names of the sequence (null: ORIGINAL). */
    juce::StringArray findFittingScaleNames (const juce::MidiMessageSequence* sequence = nullptr) const;
    /** Loads the built-in example progression (C, Am, F, G). */
    void setExampleProgression();

    void notifyAvailable();
    void notifyTransformedIsOK();
    /** Empties both versions, metre 4/4; "cpmInit". */
    void clear();

    std::unique_ptr<juce::XmlElement> createXml() const;
    void setFromXml (const juce::XmlElement& xml);

    /** Stores the hash of the text in the generator model when it changed and marks the patches stale. */
    void updateChordsAndScaleHash();
    bool isModified() const;
    void storeSnapshot (bool clearIt);

    /** A copy of the CURRENT MIDI file; in a metre other than 4/4 it starts with that time
        signature. */
    juce::MidiFile getCurrentSequence() const;
    const juce::MidiMessageSequence& getCurrentNotes() const noexcept { return currentSequence; }
    const juce::MidiMessageSequence& getOriginalNotes() const noexcept { return originalSequence; }
    const juce::StringArray& getInfoTexts() const noexcept { return infoTexts; }
    juce::StringArray getGeneratorNames() const { return generatorDefinitions.getNames(); }
    GeneratorDefinitions& getGeneratorDefinitions() noexcept { return generatorDefinitions; }
    const std::map<juce::String, juce::String>& getChordTransformActions() const noexcept { return chordTransformActions; }

    //==============================================================================
    // Files, clipboard, MIDI import, generator menu and recent progressions.

    /** Opens a ".cps" file chosen in an open dialog starting at the folder (none when it does
        not exist); an unreadable or unusable file changes nothing and says why. */
    void chooseProgressionFile (const juce::String& startFolderPath);
    /** Loads a ".cps" file (chosen, recent or factory) and announces it; clears the remembered
        generator. A missing, unreadable or chordless file changes nothing and says why. */
    bool loadProgressionFile (const juce::File& file);
    /** Loads a whole progression text from outside the model as loadProgressionFile does; a text
        without chords changes nothing and says why, after failureIntro ("Couldn't load file.
        Reason:\n", "Couldn't load the data. Reason:\n"). */
    bool loadProgressionText (const juce::String& text, const juce::String& failureIntro);
    /** Saves the progression as it is now to a ".cps" file chosen in a save dialog in the
        "own chord progressions" folder. */
    void saveWithChooser();
    /** Puts the progression on the clipboard as a "cps1" container block. */
    void copyToClipboard();
    /** True when the clipboard holds a valid "cps1" block (the first one counts). */
    bool canPasteFromClipboard();
    /** Loads the first "cps1" block of the clipboard; anything else on it changes nothing and
        says so. */
    void pasteFromClipboard();
    /** Imports the chords of a standard MIDI file. A missing file does nothing; an unusable one
        shows why and changes nothing. */
    void loadMidiFileAsProgression (const juce::String& path);
    /** The generator menu: generators and/or the options (scale lock, save, copy). */
    void showGeneratorMenu (bool withGenerators, bool withOptions);
    /** Runs the named generator; ORIGINAL, CURRENT and the scale change only when it made a
        progression. A run that makes none says so and returns false. */
    bool generateProgression (const juce::String& generatorName);
    /** Stores the progression in the recent folder unless the newest recent file holds the same text. */
    void saveToRecentFolder (juce::Time now = juce::Time::getCurrentTime());
    /** The names of the recent files (".cps" files directly in the recent folder) in ascending
        order; deletes the oldest beyond maxRecentFiles. */
    juce::StringArray listRecentProgressionTexts();
    /** "2024-05-03 09##07 C Major (4 chords).cps": time, scale, chord count. */
    juce::String recentFileName (juce::Time time) const;

    static constexpr int maxRecentFiles = 30;
    static constexpr int lockScaleMenuId = 424242;
    static constexpr int saveMenuId = 424243;
    static constexpr int copyMenuId = 424244;
    /** An imported progression lasts at most this many bars; the notes after them are left out
        and the info texts say so. */
    static constexpr int maxImportedBars = 256;
    /** MIDI files larger than this are not read. */
    static constexpr juce::int64 maxMidiFileBytes = 2 * 1024 * 1024;

    //==============================================================================
    // Chord edits on CURRENT.

    /** Edits the chord sounding at position (0 … 1 of the progression's length) by a menu
        command and re-voices; "cpmChordProgressionUpdatePartial". */
    void applyChordEdit (const juce::String& command, double position);
    /** "Transpose all notes one semitone up" / "… down": CURRENT and the scale's root by one
        semitone; "cpmChordProgressionUpdate" for every text. */
    void applyTransposeAction (const juce::String& command);
    /** The transform action names sorted without regard to case, "Original" first. */
    juce::StringArray getTransformActionNames() const;

    static constexpr int bassTargetNote = 42;

private:
    UserDialogs* getDialogs() const;
    void showError (const juce::String& text) const;
    void showAttention (const juce::String& title, const juce::String& text) const;
    void handOverCurrent();
    void setOriginal (const juce::MidiMessageSequence& sequence);
    static void fillFile (juce::MidiFile& file, juce::MidiMessageSequence& sequence);

    juce::MidiFile currentMidiFile;
    juce::MidiMessageSequence currentSequence;
    juce::MidiFile originalMidiFile;
    juce::MidiMessageSequence originalSequence;
    juce::StringArray infoTexts;
    juce::StringArray importInfoTexts; // what the import changed, for the voicing's info texts
    int timeSignatureNumerator = 4;
    int timeSignatureDenominator = 4;
    std::map<juce::String, juce::String> chordTransformActions;
    juce::String snapshotText;
    ChordProgressionHost& host;
    GeneratorDefinitions generatorDefinitions;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChordProgressionModel)
    JUCE_DECLARE_NON_COPYABLE (ChordProgressionModel)
};
