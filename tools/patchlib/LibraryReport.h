#pragma once

#include "LibraryRender.h"
#include "PreviewLevelMeter.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

/**
    The checks and statistics of "patchlib render": every patch of a library over a set of chord
    progressions and speeds, each part judged against its chords and scale.

    A render fails on: an empty part; a note number outside 0 … 127; a part that differs when it is
    rendered again (a second pass over the patches in reverse order, so state left behind by one
    patch shows up in another); fewer than the minimum share of notes that are in the progression's
    scale or in the chord sounding at their start; for a chord-following patch (tagged "bass",
    "chords" or "arpeggio"), a chord onset whose first notes (within a beat) are not all tones of
    the new chord; a stray note-off or two layers meeting on one note; for a voice-led patch (leapFamily(): an
    arpeggio, keys, a melody or a pad), a leap at a chord change above its family's limit. Two
    patches whose parts are the same in every render are duplicates; two whose notes (onset tick
    and pitch class, over all renders) overlap by more than the largest Jaccard
    similarity are near-duplicates. A name with a number in front (as the loader gives the second
    patch of one name) fails, and so does a library in which more than the largest share of patches
    play one velocity throughout. The preview levels of the patches over the level progression
    at speed 1 (measured when a meter is given) spread over no more than the largest spread. A
    part of one voice fails on a spike (a single short note leaping over an octave and straight
    back), a melody on a note at C7 or above and on most of its notes at the top velocity, and
    more than a few patches fail together when they open with the same bar in one render.

    A rule named in Options::reportOnly reports its findings as notices instead of faults.
*/
namespace LibraryReport
{
struct Options
{
    /** Half, normal and double speed: at a quarter, a chord of half a bar lasts an eighth of the
        patch's time, and its part shrinks to a note or two a chord. */
    std::vector<double> speeds{ 0.5, 1.0, 2.0 };
    /** Display names (or parts of them) of the patches to render; all when empty. */
    juce::StringArray patchNames;
    /** The names are whole display names, not parts of them. */
    bool exactNames = false;
    double minimumInScaleOrChord = 0.95;
    /** Renders every part twice (the second pass in reverse patch order) and compares. */
    bool checkDeterminism = true;
    /** Prints every part's notes (describePart) to the standard output. */
    bool printNotes = false;
    /** Writes "PATCH - PROGRESSION - SPEED.mid" files here when set. */
    juce::File midiFolder;

    /** The largest leap in semitones at a chord change of a voice of a voice-led part (keys,
        pads and arpeggios, plucked ones too): a fifth. */
    int maxChangeLeap = 7;
    /** The largest leap at a chord change of a melody (leads and plucked melodies too): a minor
        sixth, the widest leap besides the octave that a singable line takes. */
    int maxMelodyLeap = 8;
    /** The largest leap of a wide arpeggio (one whose render spans wideArpeggioSpan semitones or
        more, as spread chords and octave figures do): an octave, the figure going on from the
        nearest voicing one octave of its span away at most. */
    int maxWideArpeggioLeap = 12;
    int wideArpeggioSpan = 24;
    /** Patches whose notes overlap by more than this (Jaccard) are near-duplicates. */
    double maxSimilarity = 0.9;
    /** The largest share of patches that play one velocity throughout. */
    double maxFlatShare = 0.25;
    /** Measures the preview level of every part over the level progression at speed 1 when set. */
    PreviewLevelMeter* levelMeter = nullptr;
    /** The progression whose renders at speed 1 are measured: the demo progression. */
    juce::String levelProgression{ "4 bars Minor trance euphoric 01" };
    /** The largest difference in dB between the loudest and the quietest patch. */
    double maxLevelSpread = 6.0;
    /** The least share of the chords (those in which the line moves at least twice, over all
        renders) in which a part named for a direction runs that way. */
    double minDirectionShare = 0.95;
    /** The largest share of the notes of a melody or keys part, over all its renders, that lie a
        semitone from a tone of the chord they start on (none of its tones themselves). */
    double maxClashShare = 0.03;
    /** A part's notes that rub against the chord (as maxClashShare counts them), over inverted
        chords: their share may lie at most this far above their share over chords in root position,
        judged where at least minInvertedNotes notes start over inverted chords (all renders). A bass
        plays the chord's bass note and builds its fifths and octaves on the chord's root, so an
        inversion changes its bass note, not the notes against the chord. */
    double maxInversionClashExcess = 0.03;
    int minInvertedNotes = 48;
    /** The largest share of a drone's sounding time over chords with a tone outside the scale in
        which a note rubs against the chord: a drone gives way to such a chord. */
    double maxDroneClashShare = 0.02;
    /** At each speed, a drone sounds during a share of the time of the chords with a tone outside the
        scale at least this part of the share in which it sounds during chords in the key: it gives way
        to such a chord by moving, not by resting (ChordTime). */
    double minDroneOutsideKeyCover = 0.9;
    /** At each speed, the largest share of a drone's time (ChordTime::noteTicks) in which a note lies a
        semitone from the chord's bass, none of the chord's tones. */
    double maxDroneBesideBassShare = 0.01;
    /** The largest leap of a voice of a drone (PartStatistics::maxVoiceLeap: between two consecutive
        notes of the line of one of its own pitches, octaves aside), in one render: a perfect fourth.
        Moving under chords from outside the key, a drone steps aside, it does not leap. */
    int maxDroneLeap = 5;
    /** The most ticks in a row in which a drone may sound more notes at once than its figure
        (PartStatistics::maxOverhang), in one render: none. A note that moves at a chord change takes
        the place of the note it ends and keeps the end its step gives it. */
    int maxDroneOverhang = 0;
    /** The largest leap between two consecutive onsets of a part of one voice, anywhere in its
        figure; for a part named for wide spans (NameWords::wideSpan), maxWideFigureLeap. */
    int maxFigureLeap = 19;
    int maxWideFigureLeap = 24;
    /** What the words of a name promise (NameWords): ghost notes at most this share of the
        loudest note; an offbeat part at least this share of its onsets on the offbeat eighth; a
        held or long part no note shorter than this (in the patch's ticks) that ends on its own;
        an accented part its loudest notes this many steps above its middle velocity. */
    double maxGhostShare = 0.6;
    double minOffbeatShare = 0.5;
    int minHeldTicks = 96;
    int minAccentSteps = 20;
    /** A part named "stepwise" moves by step in at least this share of its line's moves inside the
        chords; one named "gallop" or "galloping" gallops in at least this share of its runs of four
        onsets; a half-time part ("half-time" in its name) that plays on both plays its onsets on beats
        2 and 4 at least this many velocity steps softer than those on beats 1 and 3, on average (all
        over its renders; the beats over progressions in 4/4). */
    double minStepShare = 0.7;
    double minGallopShare = 1.0 / 3.0;
    int minHalfTimeDrop = 10;
    /** A melody part (tagged melody, not a bass line) plays below this note: C7. */
    int melodyCeiling = 96;
    /** The largest share of a melody's notes, over all its renders, at the top velocity 127: above
        it the step velocities that shape its phrases are lost at the top. */
    double maxTopVelocityShare = 0.5;
    /** The most patches that open with the same bar (its onsets and their velocities, pitches
        aside) in one render. */
    int maxSharedOpening = 8;
    /** Rules whose findings are notices, not faults: any of ruleNames(). */
    juce::StringArray reportOnly;
};

/** The rules that Options::reportOnly can name: "layers" (stray note-offs and notes lost to a
    collision of layers), "leaps" (voice leading at chord changes), "similar" (near-duplicates),
    "flat" (the share of flat-velocity patches), "names" (numbers in front of names), "level"
    (the spread of the preview levels), "direction" (a part named for a direction running the
    other way), "clashes" (melody and keys notes a semitone from the chord), "figure-leaps" (leaps
    inside the figure of a part of one voice), "words" (what the words of a name promise),
    "spikes" (a single short note leaping more than an octave and straight back), "register" (a
    melody reaching C7), "dynamics" (step velocities lost at the top velocity), "openings" (a
    first bar that too many patches share),
    "inversions" (notes rubbing against inverted chords more often than against chords in root
    position) and "drones" (a drone rubbing against chords from outside the key, resting under them,
    lying a semitone from the chord's bass, leaping in a voice or sounding more notes than its figure). */
juce::StringArray ruleNames();

/** What the words of a patch's name promise about its part. Words are the name's parts between
    blanks and hyphens, so "up-down" names both directions and "pickup" none. */
struct NameWords
{
    /** 1 for "up", "rising", "climbing" or "ascending"; -1 for "down", "falling", "descending" or
        "cascading"; 0 for neither, or both (an up-down figure). */
    int direction = 0;
    bool ghostNotes = false; ///< "ghost": soft notes between the accents
    bool offbeat = false;    ///< "offbeat": mostly on the offbeat eighth
    bool held = false;       ///< "held" or "long": no short notes
    bool accented = false;   ///< "accent", "accents" or "accented": accents well above the rest
    bool wideSpan = false;   ///< "spread", "octave", "octaves" or "wide": leaps wider than a figure's
    bool waltz = false;      ///< "waltz": every bar of 3/4 starts on its downbeat
    bool sixEight = false;   ///< "six" and "eight" ("six-eight"): the two dotted beats of every bar of 6/8 accented
    bool stepwise = false;   ///< "stepwise": a line moving mostly by step
    bool gallop = false;     ///< "gallop" or "galloping": a long note and two short ones, or two short and a long one
    bool halfTime = false;   ///< "half" followed by "time" ("half-time"): beats 2 and 4 softer than 1 and 3
};
NameWords wordsOf (const juce::String& name);

/** One render of one patch. */
struct RenderRow
{
    juce::String patch, progression;
    double speed = 1.0;
    PartStatistics stats;
    double milliseconds = 0.0;
    /** The preview level in dBFS (RMS), when this render was measured. */
    std::optional<double> level;
    bool deterministic = true;
    juce::StringArray faults;
    juce::StringArray notices;
    /** Findings (faults or notices) of the figure-leaps and the words rules, and of the spikes rule. */
    int figureFindings = 0, wordFindings = 0, spikeFindings = 0;
};

/** What one patch did over all renders. */
struct PatchSummary
{
    juce::String name, tags, sound;
    bool chordFollowing = false;
    int renders = 0;
    int minNotes = 0, maxNotes = 0;
    int lowest = 127, highest = 0;
    int maxPolyphony = 0;
    double minInScale = 1.0, minInChord = 1.0, minInScaleOrChord = 1.0, minChangeTones = 1.0;
    int changeMisses = 0;
    int minBeats = 0, maxBeats = 0;
    /** Voice-led: a leapFamily() other than none; its leaps are checked. */
    bool voiceLed = false;
    /** The family whose limit the leaps are held to (leapFamily()). */
    juce::String leapFamily;
    int layerFaults = 0; ///< stray note-offs and collisions of layers, all renders
    int maxChangeLeap = 0, changeLeaps = 0, changeLeapSum = 0;
    int leapsOver = 0; ///< renders leaping more than the family's limit
    int lowestVelocity = 127, highestVelocity = 0;
    NameWords words;
    /** The chords in which the line moves at least twice, over all renders, and of those the ones
        in which it runs the way the name says (none asked: 0). */
    int lineSegments = 0, segmentsThatWay = 0;
    /** A melody or keys part (and no bass line): its notes a semitone from the chord are counted
        against all its notes. */
    bool clashesJudged = false;
    int notes = 0, semitoneClashes = 0;
    /** All renders: the notes over inverted chords and over chords in root position, and those
        rubbing against the chord (PartStatistics). */
    int invertedNotes = 0, invertedClashes = 0, rootPositionNotes = 0, rootPositionClashes = 0;
    /** A drone (tagged drone, or named so); for every part the time it sounds over chords from
        outside the key and the time it rubs against them, all renders. */
    bool drone = false;
    int outsideKeyTicks = 0, outsideKeyClashTicks = 0;
    /** Per speed, over all renders at it: the time the part sounds under chords from outside the key
        and under chords in it, and the time it lies a semitone from the chord's bass (ChordTime). */
    std::map<double, ChordTime> chordTimeBySpeed;
    /** A drone, per speed: the largest leap of a voice, octaves aside, over all renders at it
        (PartStatistics::maxVoiceLeap). */
    std::map<double, int> voiceLeapBySpeed;
    /** A drone, per speed, over all renders at it: its longest note and its figure's longest note, the
        most ticks in a row in which it sounds more notes than its figure (PartStatistics::maxOverhang),
        and its stray note-offs and notes started on a sounding note. */
    struct DroneNotes
    {
        int longest = 0, longestInFigure = 0, overhang = 0, layerFaults = 0;
    };
    std::map<double, DroneNotes> droneNotesBySpeed;
    /** The largest leap inside the figure of a part of one voice, all renders; the renders with a
        leap above the limit and those that miss what the name's words promise. */
    int maxFigureLeap = 0, figureLeapsOver = 0, wordMisses = 0;
    /** The renders with a spike, and the spikes of all renders. */
    int spikeRenders = 0, spikes = 0;
    /** A melody part (tagged melody, not a bass line): its register and its top velocities are judged. */
    bool melody = false;
    /** Over all renders: the line's moves inside the chords and those by step; the runs of four
        onsets and the gallops among them; the onsets on beats 1 and 3 and on 2 and 4 (over 4/4)
        with their velocity sums; the notes at the top velocity. */
    int lineMoves = 0, stepMoves = 0, onsetRuns = 0, gallops = 0;
    int strongBeatOnsets = 0, strongBeatVelocities = 0, weakBeatOnsets = 0, weakBeatVelocities = 0;
    int topVelocityNotes = 0;
    /** The rhythm's period in bars, whether the phrase's last bar turns and the fill that ends the
        phrase, over the longest renders at speed 1 (else at any speed): the shortest period, a turn
        in every one of them, the fill of the first. */
    int rhythmBars = 0;
    bool lastBarTurns = false;
    juce::String fill;
    /** A triplet or shuffle feel: at least a quarter of the onsets on a triplet grid off the
        sixteenths, in every render. */
    bool tripletFeel = false;
    /** Over the renders at speed 1 in 3/4: the bars, and those starting with an onset on their
        downbeat; in 6/8: the bars, and those whose two dotted beats are louder than the rest. */
    int tripleBars = 0, tripleDownbeats = 0, compoundBars = 0, compoundAccents = 0;
    bool hitsEveryTripleDownbeat() const { return tripleBars > 0 && tripleDownbeats == tripleBars; }
    bool accentsEveryCompoundBeat() const { return compoundBars > 0 && compoundAccents == compoundBars; }
    /** The phrase length in the patch's own bars (the run's bars times the speed), shortest and
        longest, over the renders of four bars or more at speed 1 (else at any speed, else over all
        renders). */
    int minPhraseBars = 0, maxPhraseBars = 0;
    /** The most similar other patch, the largest Jaccard similarity of their notes in one render
        and that render's progression and speed. */
    juce::String mostSimilar, similarIn;
    double similarity = 0.0;
    bool flat() const { return renders > 0 && lowestVelocity >= highestVelocity; }
    /** The preview level in dBFS (RMS) over the level progression, when it was measured. */
    std::optional<double> level;
    double milliseconds = 0.0;
    int faults = 0;
    /** Patches whose parts are the same as this one's in every render. */
    juce::StringArray duplicates;
};

struct Report
{
    std::vector<RenderRow> rows;
    std::vector<PatchSummary> patches;
    juce::StringArray faults;  ///< one line per fault
    juce::StringArray notices; ///< one line per finding of a report-only rule
    int flatPatches = 0;
    /** The first bar shared by the most patches in one render: the patches, the bar and the render. */
    juce::StringArray sharedOpening;
    juce::String sharedOpeningBar, sharedOpeningIn;
    /** The limits the report was judged by (Options). */
    int maxChangeLeap = 7, maxMelodyLeap = 8, maxWideArpeggioLeap = 12, wideArpeggioSpan = 24;
    double minDirectionShare = 0.95, maxClashShare = 0.03;
    int melodyCeiling = 96, maxSharedOpening = 8;
    double maxInversionClashExcess = 0.03, maxDroneClashShare = 0.02;
    double minDroneOutsideKeyCover = 0.9, maxDroneBesideBassShare = 0.01;
    int maxDroneLeap = 5, maxDroneOverhang = 0;
    int minInvertedNotes = 48;
    /** The loudest and the quietest measured patch and their levels (none measured: empty names). */
    juce::String loudest, quietest;
    double highestLevel = 0.0, lowestLevel = 0.0;
    double levelSpread() const { return loudest.isEmpty() ? 0.0 : highestLevel - lowestLevel; }
    double milliseconds = 0.0;
    bool passed() const { return faults.isEmpty(); }
};

/** Whether the patch's tags make it follow the chords (bass, chords, arpeggios). */
bool isChordFollowing (const juce::StringArray& tags);
/** Whether the patch's leaps at chord changes are checked (arpeggios, keys, melodies, pads). */
bool isVoiceLed (const juce::StringArray& tags, const juce::String& sound);

/** The voice-led family whose leap limit a patch is held to: "arpeggio", "keys", "melody" or
    "pad" (the first that fits, in this order), or empty when its part is not voice-led: bass
    lines (tagged bass and not arpeggio, "melodic bass" included), drones (tagged drone, or the
    drone sound), and chords, strings and stabs. */
juce::String leapFamily (const juce::StringArray& tags, const juce::String& sound);

/** The largest leap allowed to a render of the family: maxChangeLeap, maxMelodyLeap for a melody,
    or maxWideArpeggioLeap for an arpeggio whose render spans wideArpeggioSpan semitones or more;
    -1 for no family. */
int leapLimit (const juce::String& family, const PartStatistics& stats, const Options& options);

/** The faults of one render by the rules above (the determinism and duplicate checks need
    several renders and are made by run); the leaps are judged for a voice-led family only. The
    findings of report-only rules go to notices when given, else they are left out. */
juce::StringArray faultsOf (const PartStatistics& stats, bool chordFollowing, const Options& options,
                            const juce::String& leapFamily = {}, juce::StringArray* notices = nullptr);

/** The faults of a patch over all its renders: a line that runs the named way in fewer than
    Options::minDirectionShare of its chords, a melody or keys part with more than
    Options::maxClashShare of its notes a semitone from the chord, a stepwise, galloping or half-time
    part that does not (Options::minStepShare, minGallopShare, minHalfTimeDrop), a melody with more
    than Options::maxTopVelocityShare of its notes at the top velocity, a part whose notes rub against
    inverted chords more often than against chords in root position by more than
    Options::maxInversionClashExcess, a drone rubbing against chords from outside the key for more
    than Options::maxDroneClashShare of the time, and at any speed a drone sounding during less of the
    time of chords from outside the key than Options::minDroneOutsideKeyCover of its share under chords
    in the key, or lying a semitone from the chord's bass for more than Options::maxDroneBesideBassShare
    of its time. The findings of report-only rules go to notices
    when given, else they are left out. */
juce::StringArray patchFaultsOf (const PatchSummary& summary, const Options& options, juce::StringArray* notices = nullptr);

/** The fault of one render of a part of one voice that leaps inside its figure by more than
    Options::maxFigureLeap (Options::maxWideFigureLeap for a name of wide spans). */
juce::StringArray figureFaultsOf (const PartStatistics& stats, const NameWords& words, const Options& options,
                                  juce::StringArray* notices = nullptr);

/** The fault of one render with a spike: a single short note leaping more than an octave and
    straight back (PartStatistics::spikes). */
juce::StringArray spikeFaultsOf (const PartStatistics& stats, const Options& options, juce::StringArray* notices = nullptr);

/** The fault of one render of a drone with a voice leaping more than Options::maxDroneLeap semitones,
    octaves aside (PartStatistics::maxVoiceLeap). */
juce::StringArray droneLeapFaultsOf (const PartStatistics& stats, bool drone, const Options& options,
                                     juce::StringArray* notices = nullptr);

/** The fault of one render of a drone that sounds more notes at once than its figure for more than
    Options::maxDroneOverhang ticks in a row (PartStatistics::maxOverhang). */
juce::StringArray droneOverhangFaultsOf (const PartStatistics& stats, bool drone, const Options& options,
                                         juce::StringArray* notices = nullptr);

/** The fault of one render of a melody part (melody: tagged melody, not a bass line) reaching
    Options::melodyCeiling or above. */
juce::StringArray registerFaultsOf (const PartStatistics& stats, bool melody, const Options& options,
                                    juce::StringArray* notices = nullptr);

/** The faults of one render by the words of the patch's name (NameWords): ghost notes that are
    not soft, an offbeat part mostly on other steps, a held part with short notes, accents that do
    not stand out, a waltz with a bar of 3/4 that does not start on its downbeat, a six-eight part
    with a bar of 6/8 whose dotted beats are not its loudest onsets (both at speed 1). */
juce::StringArray wordFaultsOf (const PartStatistics& stats, const NameWords& words, const Options& options,
                                juce::StringArray* notices = nullptr);

/** The Jaccard similarity of two sorted sets without repeats: the size of their intersection over
    the size of their union (0 for two empty sets). */
double jaccard (const std::vector<juce::int64>& a, const std::vector<juce::int64>& b);

/** A name that starts with a number and a blank, as the loader names the second and later
    patches of one name. */
bool hasNumberPrefix (const juce::String& name);

/** Renders the library's patches over the progressions at the speeds. progress, when given, is
    told each finished row. */
Report run (LibraryRender& renderer, const std::vector<ProgressionFile>& progressions, const Options& options,
            const std::function<void (const RenderRow&)>& progress = {});

/** The notes of a part as text for reading: one line per chord change ("== 2.1 F3 A3 C4") and one
    per note start ("2.1.3  A2:24 C3:24 v100", position bar.beat.sixteenth, each note with its
    length in ticks, then the velocities). */
juce::String describePart (const RenderedPart& part);

/** The statistics table, one line per patch, with a header and a summary per family. */
juce::String formatTable (const Report& report);
/** The library's figures, a line each: the parts named for a direction and how often they run
    that way, melody and keys notes a semitone from the chord, the parts rubbing against inverted
    chords and the drones against chords from outside the key, each drone's ChordTime, largest
    leap of a voice, longest note against its figure's and layer faults speed by speed with its notes
    rubbing against inverted chords and chords in root position, leaps inside figures, names whose
    words the part misses, rhythm periods and turning last bars of the melodies and arpeggios, the
    most shared fill, the metre (the patches starting every bar of 3/4 on its downbeat, those
    accenting both dotted beats of every bar of 6/8), the patches with a triplet or shuffle feel
    and the half-time ones, the tags, the spikes, the highest melody, the step velocities lost at
    the top and the most shared first bar. */
juce::String formatFigures (const Report& report);
/** A CSV field: the text in double quotes, its own double quotes doubled. */
juce::String csvField (const juce::String& text);
/** One CSV line per render, with a header line. */
juce::String formatCsv (const Report& report);
} // namespace LibraryReport
