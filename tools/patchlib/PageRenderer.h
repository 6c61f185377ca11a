#pragma once

#include <functional>
#include <map>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

class PluginModel;

/** A chord progression as patch rendering receives it: the voiced section of a ".cps" text. */
struct Progression
{
    juce::String name;
    juce::MidiMessageSequence chords;
    int numerator = 4, denominator = 4;
    int scaleRoot = 0, scaleNumber = 1;

    /** The pitch classes of the progression's scale. */
    juce::Array<int> scalePitchClasses() const;
};

/** Reads a ".cps" file (its second, voiced section; the first when there is only one). */
juce::Result loadProgression (const juce::File& file, Progression& progression);

/** The settings a patch render takes from the generator and from the patch's page section. */
struct PageRenderSettings
{
    double speed = 1.0;
    int velocity = 100;
    int octave = 0;
    juce::int64 seed = 1;
    /** When not empty, the page's first active pattern is set from this pattern text before the
        render, as "Action target: 1" and "Action replaceWithPattern:" do. */
    juce::String firstPatternText;
};

/** A part recorded by the page engine, with the chord input it was played against. */
struct RenderedPart
{
    juce::MidiFile file;
    juce::MidiMessageSequence chords;
    int lengthTicks = 0;
    /** The speed the part was rendered at: a tick of the run is this many ticks of the patch's own
        time (at 2, a bar of the patch takes half a bar of the run). */
    double speed = 1.0;
};

/** Calls back with every note-on of every track of the part, with its start and end tick (the
    start again when the note never ends). */
void forEachNote (const juce::MidiFile& file,
                  const std::function<void (const juce::MidiMessage& noteOn, int start, int end)>& visit);

/**
    Renders a page (container text) over a progression through the plug-in model's page engine the
    way patch rendering does: the page is pasted onto page 0 with the generator's settings (speed,
    swing 0.5, the progression's scale), the progression is repeated until it covers the page's
    longest pattern, and the chords ("chords" input, fixed velocity) are played through the engine
    in one call into the recorder. The engine's random draws are seeded, so a render is repeatable.
*/
RenderedPart renderPage (PluginModel& model, const juce::String& pageContainer, const Progression& progression,
                         const PageRenderSettings& settings);

/** The time a part sounds under the chords of a run, as a drone is judged by: the ticks of the
    chords with a tone outside the scale and of those inside it, and of each the ticks in which at
    least one note of the part sounds; the ticks the notes sound under chords (summed over the
    notes) and of those the ticks in which a note lies a semitone from the chord's bass (a minor
    second, a major seventh or a minor ninth from it, in pitch class) and is none of the chord's
    tones. */
struct ChordTime
{
    int outsideKeyChords = 0, outsideKeySounding = 0, inKeyChords = 0, inKeySounding = 0;
    int noteTicks = 0, besideBass = 0;

    ChordTime& operator+= (const ChordTime& other);
    /** The share of the time of the chords from outside the key (inside it) in which the part sounds. */
    double outsideKeyShare() const { return outsideKeyChords > 0 ? (double)outsideKeySounding / outsideKeyChords : 0.0; }
    double inKeyShare() const { return inKeyChords > 0 ? (double)inKeySounding / inKeyChords : 0.0; }
    /** The share of the notes' time a semitone from the chord's bass. */
    double besideBassShare() const { return noteTicks > 0 ? (double)besideBass / noteTicks : 0.0; }
};

/** What a rendered part sounds like against its chords and scale. */
struct PartStatistics
{
    int notes = 0;
    int lowest = 0, highest = 0;
    int maxPolyphony = 0;
    double inScale = 0.0;        ///< share of notes whose pitch class is in the scale
    double inChord = 0.0;        ///< share of notes whose pitch class is in the chord sounding at their start
    double inScaleOrChord = 0.0; ///< share of notes in the scale or in the chord sounding at their start
    int chordChanges = 0;        ///< chord onsets of the run (the first included)
    int changesHit = 0;          ///< onsets after which a note starts within a beat
    double changeTones = 0.0;    ///< share of the first notes after each onset (within a beat) that are tones of the new chord
    int changeMisses = 0;        ///< onsets whose first notes (within a beat) include a note outside the new chord
    int firstChangeMiss = -1;    ///< the tick of the first such onset
    bool notesInRange = true;    ///< every note number (the raw data byte) is within 0 … 127
    int heldClashes = 0;         ///< notes sounding more than a thirty-second into a new chord that are none of its tones
    int lengthTicks = 0;

    /** Note-offs that end no sounding note (of their channel and pitch). */
    int strayNoteOffs = 0;
    /** Note-ons of a pitch that already sounds on the channel: two layers met on one note, and
        the first note-off cuts both. */
    int layerCollisions = 0;
    int firstLayerFault = -1; ///< the tick of the first stray note-off or collision

    /** Leaps at chord changes, voice by voice: for each chord onset after the first, the notes of
        the first onset after it (within a beat). A part of one voice (no onset with two notes)
        leaps from its last note before the change (within a bar) to its first one after it. In a
        part of several voices, each new note is measured against the nearest of the notes that
        started in the beat before the change, at the last onset before it (within a bar) or that
        still sound at it; the leap is the largest of these distances in semitones. The bass voice
        of such a part (its notes below the chord's second note: a left hand, a bass layer) is left
        out: the onsets that hold only the bass voice do not count (the first onset above
        the bass after the change is looked for within a bar). With heldChordNotes (what the part
        plays at each change had the chord before stayed), each new note is measured against the
        nearest of the notes held there at the same tick instead: the figure's own shape (a restart,
        a run) cancels out and only what the change does to each voice counts. */
    int changeLeaps = 0;
    int maxChangeLeap = 0;
    int changeLeapSum = 0;
    int firstLargestLeap = -1;                    ///< the tick of the first onset with the largest leap
    int largestLeapFrom = -1, largestLeapTo = -1; ///< the notes of that leap

    int lowestVelocity = 127, highestVelocity = 0;

    /** The shortest period in bars after which the part repeats: every bar plays what the bar a
        period earlier played (start, length and velocity of each note, its pitch counted from the
        bass of the chord sounding at its start). The number of bars when nothing repeats. */
    int phraseBars = 0;
    int bars = 0;

    /** The line of the part (the highest note of each onset) inside each chord of the run: the
        chords in which it moves at least twice, and of those the ones in which it moves up more
        often than down, and down more often than up. */
    int lineSegments = 0, risingSegments = 0, fallingSegments = 0;
    /** Notes that are none of the tones of the chord sounding at their start but lie a semitone
        from one of them. */
    int semitoneClashes = 0;
    /** The notes that start over an inverted chord (its bass another tone than the root a bass line
        builds on, bassLineRootPitchClass: G/B, E/G#, Am7/G) and those of them that rub against it as
        semitoneClashes counts; the same over chords in root position. A chord that names no root counts
        in neither. */
    int invertedNotes = 0, invertedClashes = 0, rootPositionNotes = 0, rootPositionClashes = 0;
    /** The ticks the notes sound over chords with a tone outside the scale, summed over the notes,
        and of those the ticks in which the note rubs against the chord: none of its tones, a semitone
        from one of them. */
    int outsideKeyTicks = 0, outsideKeyClashTicks = 0;
    ChordTime chordTime;
    /** The voices of a drone (measureVoiceLeaps, PartShape.h): the largest leap between two
        consecutive notes of one voice, octaves aside (0 … 6 semitones: a tritone is the widest),
        the start of the second note and the two notes; 0 and -1 where it is not measured. */
    int maxVoiceLeap = 0, voiceLeapTick = -1, voiceLeapFrom = -1, voiceLeapTo = -1;
    /** A drone's notes against its figure (measureFigureOverhang, PartShape.h): its longest note and
        the longest note of its figure, in ticks; the longest stretch of ticks in which it sounds more
        notes at once than its figure, with its start and the pitch and length of the note sounding on
        there; 0 and -1 where it is not measured. */
    int longestNote = 0, longestFigureNote = 0;
    int maxOverhang = 0, overhangTick = -1, overhangNote = -1, overhangLength = 0;
    /** A part of one voice (no onset with two notes): the largest leap between two consecutive
        onsets, wherever it falls, with its tick and its notes; 0 for a part of several voices. */
    int maxFigureLeap = 0, firstFigureLeap = -1, figureLeapFrom = -1, figureLeapTo = -1;
    /** Onsets (distinct start ticks) and those on a triplet grid off the sixteenths; the onsets
        louder than ghost notes (above 60 % of the loudest note) and those of them on the offbeat
        eighth of a beat; the grids in the patch's own time (RenderedPart::speed). */
    int onsets = 0, tripletOnsets = 0, mainOnsets = 0, offbeatOnsets = 0;
    /** The shortest note, in the patch's own ticks, that ends on its own: not at a chord onset,
        where a change stops the notes, nor at the end of the run; -1 when there is none. */
    int shortestFreeNote = -1;
    /** The middle velocity of the notes (the lower of the two middle ones of an even count). */
    int medianVelocity = 0;
    /** The shortest period in bars after which the onsets repeat (their ticks in the bar, pitches
        aside); the number of bars when they do not. */
    int rhythmBars = 0;
    /** The last bar of the rhythm's period (of rhythmBars, two bars or more) plays a rhythm that
        no other bar of the period plays: the phrase turns around. */
    bool lastBarTurns = false;
    /** The notes of the phrase's last beat when they start on two onsets or more and are not what
        the first bar plays on its last beat (each note's start in the beat, length and pitch above
        the beat's first note); empty when the phrase plays no fill of its own. */
    juce::String fill;
    /** The progression's metre, and at the patch's own speed (1; 0 at others, where a bar of the
        patch is not a bar of the run): the whole bars of the run, those starting with an onset on
        their first tick, and in a compound metre (six, nine or twelve eighths) those whose dotted
        beats each start an onset louder than every other onset of the bar. */
    int metreNumerator = 4, metreDenominator = 4;
    int metreBars = 0, downbeatBars = 0, accentedBeatBars = 0;

    /** Spikes of a part of one voice: a single note that leaps more than an octave away from the
        note before it and more than an octave straight back, the next onset at most an eighth after
        it (in the patch's own time). Their count, the tick of the first and its three notes. */
    int spikes = 0, firstSpike = -1, spikeBefore = -1, spikeNote = -1, spikeAfter = -1;
    /** The line (the highest note of each onset): its moves from one onset to the next one to
        another pitch inside one chord, and those of them by step (one or two semitones). */
    int lineMoves = 0, stepMoves = 0;
    /** Runs of four consecutive onsets whose three gaps (in the patch's own time, the short ones
        at most an eighth) gallop: a gap and two of half its length, or two gaps and one of twice
        their length. The gallops, and all runs of four onsets. */
    int gallops = 0, onsetRuns = 0;
    /** Over a progression in 4/4: the onsets on beats 1 and 3 and on beats 2 and 4 of the patch's
        own bar, and the sums of their velocities (the loudest note of each onset). */
    int strongBeatOnsets = 0, strongBeatVelocities = 0, weakBeatOnsets = 0, weakBeatVelocities = 0;
    /** Notes at the top velocity, 127. */
    int topVelocityNotes = 0;
    /** The first bar of the patch's own time, pitches aside: each onset's tick in it (the patch's
        ticks) and velocity (the loudest note), as "0:115 24:78 ..."; empty without a note there. */
    juce::String opening;
};

/** What a part plays at each chord change had the chord before it stayed: onset tick -> notes. */
using HeldChordNotes = std::map<int, std::vector<int>>;

PartStatistics analysePart (const RenderedPart& part, const Progression& progression,
                            const HeldChordNotes* heldChordNotes = nullptr);
