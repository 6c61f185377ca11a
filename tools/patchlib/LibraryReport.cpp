/*
 * Renders every selected patch of a library over each chord progression and speed through
 * LibraryRender, measures each part, and turns the measures into faults, notices and printed
 * tables. run drives it all. It builds one PatchSummary per patch and renders and analyses each
 * progression, speed and patch into a RenderRow. It can render everything again after a fresh
 * library load, then folds the rows into the summaries and looks across patches for duplicates,
 * near-duplicates, shared openings, flat velocities and the spread of levels. Each check passes
 * through Options.reportOnly, which moves the findings of a named rule from the faults to the
 * notices, while a few basic checks always stay faults. formatTable, formatFigures and formatCsv
 * only read a finished Report, so run comes first.
 */
#include "LibraryReport.h"
#include "PartShape.h"

#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "patterns/InputTransformer.h"

#include <iostream>
#include <set>
#include <tuple>

namespace
{
// Formats a share of one as a percentage with one decimal: 0.125 gives "12.5%", 1.0 gives
// "100.0%".
juce::String percent (double share)
{
    return juce::String (share * 100.0, 1) + "%";
}

// One spelling of a speed for the MIDI file names, the report lines and the CSV, so that all three
// name a render the same way.
juce::String speedText (double speed)
{
    return juce::String (speed);
}

/** A file name part without the characters file systems refuse. */
juce::String fileNamePart (const juce::String& text)
{
    // Used for the MIDI file names, which join the patch, progression and speed names, any of
    // which may hold such characters.
    return juce::File::createLegalFileName (text);
}

// The mean leap at chord changes, or "-" when no leap was counted so that nothing is divided by
// zero: a sum of 30 over 4 leaps gives "7.5".
juce::String meanLeapText (const LibraryReport::PatchSummary& p)
{
    return p.changeLeaps > 0 ? juce::String ((double)p.changeLeapSum / p.changeLeaps, 1) : juce::String ("-");
}

// A level the meter never measured prints as "-" rather than as a number.
juce::String levelText (std::optional<double> level)
{
    return level ? juce::String (*level, 1) : juce::String ("-");
}

// One number when both ends agree, else a span: (3, 3) gives "3", (2, 4) gives "2-4".
juce::String rangeText (int low, int high)
{
    return juce::String (low) + (high != low ? "-" + juce::String (high) : juce::String());
}

/** A sub bass: the word "sub" in the patch's name or tags. Its notes belong in E1 … D#2. */
bool isSubBass (const LibraryReport::PatchSummary& p)
{
    // The text is lower-cased and split at spaces, commas, hyphens and underscores, so only the
    // whole word "sub" counts: "Sub-Bass" or a tag "sub" matches, "Subtle" does not.
    return juce::StringArray::fromTokens ((p.name + " " + p.tags).toLowerCase(), " ,-_", "").contains ("sub");
}

juce::String subRegisterFault (const PartStatistics& stats)
{
    // An empty part, or one whose lowest and highest notes both lie inside the transformer's sub
    // register, gives an empty text, which the caller reads as no fault.
    if (stats.notes == 0
        || (stats.lowest >= InputTransformer::subRegisterLow && stats.highest <= InputTransformer::subRegisterHigh))
        return {};
    return "a sub bass playing " + rangeText (stats.lowest, stats.highest) + ", outside E1 ... D#2 ("
           + rangeText (InputTransformer::subRegisterLow, InputTransformer::subRegisterHigh) + ")";
}

/** Every part plays inside E1 ... C8: lower than a sub bass is rumble on any speaker, higher is no
    line anyone writes. Catches chains of transformer actions that walk a part out of its register. */
constexpr int playingRangeLow = 28, playingRangeHigh = 108;

juce::String playingRangeFault (const PartStatistics& stats)
{
    // The same test as subRegisterFault with the general range 28 ... 108; run applies exactly one
    // of the two to each row.
    if (stats.notes == 0 || (stats.lowest >= playingRangeLow && stats.highest <= playingRangeHigh))
        return {};
    return "a part playing " + rangeText (stats.lowest, stats.highest) + ", outside E1 ... C8 ("
           + rangeText (playingRangeLow, playingRangeHigh) + ")";
}

// With no names every patch is wanted. Otherwise a name must equal one of them, or with exact off
// merely contain one: "Bass" selects "Deep Bass" unless exact is set.
bool wanted (const juce::String& name, const juce::StringArray& names, bool exact)
{
    if (names.isEmpty())
        return true;
    for (const auto& n : names)
        if (name == n || (! exact && name.contains (n)))
            return true;
    return false;
}
/** A drone's notes at one speed, for its line of figures. */
juce::String droneNotesText (const LibraryReport::PatchSummary::DroneNotes& notes)
{
    // The figures kept per speed in droneNotesBySpeed. The text opens with a comma because
    // formatFigures appends it to a drone's line for that speed.
    return ", its longest note " + juce::String (notes.longest) + " ticks against " + juce::String (notes.longestInFigure)
           + " in its figure, sounding more notes than it for " + juce::String (notes.overhang) + " ticks at most, "
           + juce::String (notes.layerFaults) + " layer fault(s)";
}

/** An arpeggio whose render spans two octaves or more (Options::wideArpeggioSpan). */
bool isWideArpeggio (const juce::String& family, const PartStatistics& stats, const LibraryReport::Options& options)
{
    // The span is the distance from the render's lowest to its highest note. An empty render is
    // never wide, so it keeps the ordinary arpeggio limit.
    return family == "arpeggio" && stats.notes > 0 && stats.highest - stats.lowest >= options.wideArpeggioSpan;
}
} // namespace

bool LibraryReport::isChordFollowing (const juce::StringArray& tags)
{
    // Only the tags decide here; unlike leapFamily, the sound name plays no part.
    return tags.contains ("bass") || tags.contains ("chords") || tags.contains ("arpeggio");
}

bool LibraryReport::isVoiceLed (const juce::StringArray& tags, const juce::String& sound)
{
    return leapFamily (tags, sound).isNotEmpty();
}

juce::String LibraryReport::leapFamily (const juce::StringArray& tags, const juce::String& sound)
{
    // The tests run in order and the first match wins. An arpeggio tag outranks a bass or drone
    // tag, so tags "bass,arpeggio" give "arpeggio" while "bass,keys" give no family. A sound with
    // "pad" in its name counts only when no tag has decided first.
    if (tags.contains ("arpeggio"))
        return "arpeggio";
    if (tags.contains ("bass") || tags.contains ("drone") || sound.containsIgnoreCase ("drone"))
        return {};
    if (tags.contains ("keys"))
        return "keys";
    if (tags.contains ("melody"))
        return "melody";
    if (sound.containsIgnoreCase ("pad"))
        return "pad";
    return {};
}

int LibraryReport::leapLimit (const juce::String& family, const PartStatistics& stats, const Options& options)
{
    // -1 means that no leap limit applies, and callers test limit >= 0 before comparing. A wide
    // arpeggio gets its own limit before the melody test; keys, pads and narrow arpeggios share
    // maxChangeLeap.
    if (family.isEmpty())
        return -1;
    if (isWideArpeggio (family, stats, options))
        return options.maxWideArpeggioLeap;
    if (family == "melody")
        return options.maxMelodyLeap;
    return options.maxChangeLeap;
}

juce::StringArray LibraryReport::ruleNames()
{
    // The rule names that Options.reportOnly may hold. Each one is a name the checks below pass to
    // their add lambdas or test directly.
    return { "layers",       "leaps", "similar", "flat",     "names",    "level",    "direction",  "clashes",
             "figure-leaps", "words", "spikes",  "register", "dynamics", "openings", "inversions", "drones" };
}

LibraryReport::NameWords LibraryReport::wordsOf (const juce::String& name)
{
    // Splits the lower-cased name at spaces and hyphens only, so "Half-Time" gives the words
    // "half" and "time". Each flag below needs a whole word.
    const auto words = juce::StringArray::fromTokens (name.toLowerCase(), " -", "");
    auto any = [&words] (std::initializer_list<const char*> list)
    {
        for (const auto* word : list)
            if (words.contains (word))
                return true;
        return false;
    };
    NameWords result;
    const bool up = any ({ "up", "rising", "climbing", "ascending" });
    const bool down = any ({ "down", "falling", "descending", "cascading" });
    // A name with both kinds of word, or with neither, has no direction: "Up and Down" gives 0,
    // "Rising Arp" gives 1, "Falling Keys" gives -1.
    result.direction = up == down ? 0 : (up ? 1 : -1);
    result.ghostNotes = any ({ "ghost" });
    result.offbeat = any ({ "offbeat" });
    result.held = any ({ "held", "long" });
    result.accented = any ({ "accent", "accents", "accented" });
    result.wideSpan = any ({ "spread", "octave", "octaves", "wide" });
    result.waltz = any ({ "waltz" });
    // Needs both words anywhere in the name, as in "Six Eight Pulse" or "six-eight".
    result.sixEight = any ({ "six" }) && any ({ "eight" });
    result.stepwise = any ({ "stepwise" });
    result.gallop = any ({ "gallop", "galloping" });
    // Half-time needs the two words next to each other and in that order; "time half" does not
    // count.
    for (int i = 0; i + 1 < words.size(); ++i)
        result.halfTime = result.halfTime || (words[i] == "half" && words[i + 1] == "time");
    return result;
}

juce::StringArray LibraryReport::patchFaultsOf (const PatchSummary& p, const Options& options, juce::StringArray* notices)
{
    juce::StringArray faults;
    // Sends a finding to the faults unless its rule is listed in reportOnly. Then it goes to the
    // notices, or is dropped when the caller passed no notices array.
    auto add = [&] (const juce::String& rule, const juce::String& text)
    {
        if (! options.reportOnly.contains (rule))
            faults.add (text);
        else if (notices != nullptr)
            notices->add (text);
    };
    // Direction is judged over the chord segments that run sums across all renders. A share below
    // minDirectionShare fails, and the lineSegments test keeps the division in the text from being
    // by zero.
    if (p.words.direction != 0 && p.lineSegments > 0
        && (double)p.segmentsThatWay < options.minDirectionShare * (double)p.lineSegments)
        add ("direction", "runs " + juce::String (p.words.direction > 0 ? "up" : "down") + " in "
                              + percent ((double)p.segmentsThatWay / p.lineSegments) + " of the chords ("
                              + juce::String (p.segmentsThatWay) + " of " + juce::String (p.lineSegments) + "; at least "
                              + percent (options.minDirectionShare) + ")");
    // Only patches for which run set clashesJudged are tested: melody or keys parts that are
    // neither bass nor drone.
    if (p.clashesJudged && p.notes > 0 && (double)p.semitoneClashes > options.maxClashShare * (double)p.notes)
        add ("clashes", percent ((double)p.semitoneClashes / p.notes) + " of the notes a semitone from the chord ("
                            + juce::String (p.semitoneClashes) + " of " + juce::String (p.notes) + "; at most "
                            + percent (options.maxClashShare) + ")");
    // The stepwise word asks that at least minStepShare of the moves inside the chords be steps,
    // summed over all renders.
    if (p.words.stepwise && p.lineMoves > 0 && (double)p.stepMoves < options.minStepShare * (double)p.lineMoves)
        add ("words", "moves by step in " + percent ((double)p.stepMoves / p.lineMoves) + " of its moves inside the chords ("
                          + juce::String (p.stepMoves) + " of " + juce::String (p.lineMoves) + "; at least "
                          + percent (options.minStepShare) + ")");
    // Of the runs of four onsets over all renders, at least minGallopShare must be gallops for a
    // name with "gallop" in it.
    if (p.words.gallop && p.onsetRuns > 0 && (double)p.gallops < options.minGallopShare * (double)p.onsetRuns)
        add ("words", "gallops in " + percent ((double)p.gallops / p.onsetRuns) + " of its runs of four onsets ("
                          + juce::String (p.gallops) + " of " + juce::String (p.onsetRuns) + "; at least "
                          + percent (options.minGallopShare) + ")");
    if (p.words.halfTime && p.weakBeatOnsets > 0 && p.strongBeatOnsets > 0)
    {
        // Mean velocities of beats 2 and 4 against those of beats 1 and 3; the weak beats must be
        // at least minHalfTimeDrop softer. With a strong mean of 100 and a drop of 20, a weak mean
        // of 90 fails (90 > 80) and 75 passes.
        const double weak = (double)p.weakBeatVelocities / p.weakBeatOnsets;
        const double strong = (double)p.strongBeatVelocities / p.strongBeatOnsets;
        if (weak > strong - options.minHalfTimeDrop)
            add ("words", "a half-time part playing beats 2 and 4 at " + juce::String (weak, 1) + " against "
                              + juce::String (strong, 1) + " on beats 1 and 3 (at least " + juce::String (options.minHalfTimeDrop)
                              + " velocity steps softer)");
    }
    // Melodies only: too large a share of notes pinned at velocity 127 is a dynamics finding.
    if (p.melody && p.notes > 0 && (double)p.topVelocityNotes > options.maxTopVelocityShare * (double)p.notes)
        add ("dynamics", percent ((double)p.topVelocityNotes / p.notes) + " of the notes at the top velocity 127, where the step "
                             + "velocities are lost (at most " + percent (options.maxTopVelocityShare) + ")");
    // No comparison is made until at least minInvertedNotes notes lie over inverted chords. With
    // no notes over root-position chords their clash share counts as zero, so the inverted share
    // alone must stay within maxInversionClashExcess.
    if (p.invertedNotes >= options.minInvertedNotes)
    {
        const double inverted = (double)p.invertedClashes / p.invertedNotes;
        const double rootPosition = p.rootPositionNotes > 0 ? (double)p.rootPositionClashes / p.rootPositionNotes : 0.0;
        if (inverted > rootPosition + options.maxInversionClashExcess)
            add ("inversions", percent (inverted) + " of the notes over inverted chords rub against the chord ("
                                   + juce::String (p.invertedClashes) + " of " + juce::String (p.invertedNotes) + "), "
                                   + percent (rootPosition) + " over chords in root position (at most "
                                   + percent (options.maxInversionClashExcess) + " more)");
    }
    // The drone's clashes against chords from outside the key are judged in ticks, not notes,
    // summed over all renders.
    if (p.drone && p.outsideKeyTicks > 0 && (double)p.outsideKeyClashTicks > options.maxDroneClashShare * p.outsideKeyTicks)
        add ("drones", "rubs against chords from outside the key for "
                           + percent ((double)p.outsideKeyClashTicks / p.outsideKeyTicks) + " of the time it sounds over them ("
                           + juce::String (p.outsideKeyClashTicks) + " of " + juce::String (p.outsideKeyTicks)
                           + " ticks; at most " + percent (options.maxDroneClashShare) + ")");
    // Speed by speed, so that the renders at one speed do not hide a drone that rests at another.
    if (p.drone)
        for (const auto& [speed, time] : p.chordTimeBySpeed)
        {
            // Fails when the drone's share of time under chords from outside the key is below
            // minDroneOutsideKeyCover times its share under chords in the key: with a cover of 0.5
            // and 80% in the key, 30% outside fails and 50% passes.
            if (time.outsideKeyChords > 0 && time.outsideKeyShare() < options.minDroneOutsideKeyCover * time.inKeyShare())
                add ("drones", "at speed " + speedText (speed) + " sounds during " + percent (time.outsideKeyShare())
                                   + " of the time of chords from outside the key against " + percent (time.inKeyShare())
                                   + " of chords in the key (at least " + percent (options.minDroneOutsideKeyCover)
                                   + " as much)");
            // Compares the ticks a semitone from the chord's bass against all of the drone's note
            // ticks under the chords at this speed.
            if ((double)time.besideBass > options.maxDroneBesideBassShare * time.noteTicks)
                add ("drones", "at speed " + speedText (speed) + " lies a semitone from the chord's bass for "
                                   + percent (time.besideBassShare()) + " of its time (" + juce::String (time.besideBass) + " of "
                                   + juce::String (time.noteTicks) + " ticks; at most "
                                   + percent (options.maxDroneBesideBassShare) + ")");
        }
    return faults;
}

juce::StringArray LibraryReport::figureFaultsOf (const PartStatistics& stats, const NameWords& words, const Options& options,
                                                 juce::StringArray* notices)
{
    // A name with a wide-span word (spread, octave, octaves, wide) allows maxWideFigureLeap
    // instead of maxFigureLeap.
    const int limit = words.wideSpan ? options.maxWideFigureLeap : options.maxFigureLeap;
    if (stats.notes == 0 || stats.maxFigureLeap <= limit)
        return {};
    // Note names use sharps and take middle C as C4, as everywhere in this report.
    auto noteName = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); };
    const auto text = "a leap of " + juce::String (stats.maxFigureLeap) + " semitones (" + noteName (stats.figureLeapFrom)
                      + " to " + noteName (stats.figureLeapTo) + ") inside the figure at tick "
                      + juce::String (stats.firstFigureLeap) + " (at most " + juce::String (limit) + ")";
    // The rule is tested directly rather than through an add lambda, so the single finding comes
    // back as the only fault or is moved to the notices.
    if (! options.reportOnly.contains ("figure-leaps"))
        return juce::StringArray (text);
    if (notices != nullptr)
        notices->add (text);
    return {};
}

juce::StringArray LibraryReport::spikeFaultsOf (const PartStatistics& stats, const Options& options, juce::StringArray* notices)
{
    // The spikes are counted by the part's statistics; this only reports how many there are and
    // the first one with the notes on either side.
    if (stats.spikes == 0)
        return {};
    auto noteName = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); };
    const auto text = juce::String (stats.spikes) + " spike(s), a single short note leaping more than an octave and straight "
                      + "back, first at tick " + juce::String (stats.firstSpike) + " (" + noteName (stats.spikeBefore) + " "
                      + noteName (stats.spikeNote) + " " + noteName (stats.spikeAfter) + ")";
    if (! options.reportOnly.contains ("spikes"))
        return juce::StringArray (text);
    if (notices != nullptr)
        notices->add (text);
    return {};
}

juce::StringArray LibraryReport::droneLeapFaultsOf (const PartStatistics& stats, bool drone, const Options& options,
                                                    juce::StringArray* notices)
{
    // Drones only. The voice leap, with octaves set aside, is filled in by measureVoiceLeaps,
    // which run calls for drones alone.
    if (! drone || stats.maxVoiceLeap <= options.maxDroneLeap)
        return {};
    auto noteName = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); };
    const auto text = "a voice leaps " + juce::String (stats.maxVoiceLeap) + " semitones, octaves aside ("
                      + noteName (stats.voiceLeapFrom) + " to " + noteName (stats.voiceLeapTo) + ") at tick "
                      + juce::String (stats.voiceLeapTick) + " (at most " + juce::String (options.maxDroneLeap) + ")";
    if (! options.reportOnly.contains ("drones"))
        return juce::StringArray (text);
    if (notices != nullptr)
        notices->add (text);
    return {};
}

juce::StringArray LibraryReport::droneOverhangFaultsOf (const PartStatistics& stats, bool drone, const Options& options,
                                                        juce::StringArray* notices)
{
    // The overhang comes from measureFigureOverhang in run, which compares the part against its
    // render over the tonic chord; more than maxDroneOverhang ticks fails.
    if (! drone || stats.maxOverhang <= options.maxDroneOverhang)
        return {};
    const auto text = "sounds more notes than its figure for " + juce::String (stats.maxOverhang) + " ticks from tick "
                      + juce::String (stats.overhangTick) + " ("
                      + juce::MidiMessage::getMidiNoteName (stats.overhangNote, true, true, 4) + " sounding on, "
                      + juce::String (stats.overhangLength) + " ticks long; at most " + juce::String (options.maxDroneOverhang)
                      + ")";
    if (! options.reportOnly.contains ("drones"))
        return juce::StringArray (text);
    if (notices != nullptr)
        notices->add (text);
    return {};
}

juce::StringArray LibraryReport::registerFaultsOf (const PartStatistics& stats, bool melody, const Options& options,
                                                   juce::StringArray* notices)
{
    // melodyCeiling is the first note that fails, so the text names the note one below it as the
    // highest allowed.
    if (! melody || stats.notes == 0 || stats.highest < options.melodyCeiling)
        return {};
    auto noteName = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); };
    const auto text = "a melody reaching " + noteName (stats.highest) + " (at most " + noteName (options.melodyCeiling - 1) + ")";
    if (! options.reportOnly.contains ("register"))
        return juce::StringArray (text);
    if (notices != nullptr)
        notices->add (text);
    return {};
}

juce::StringArray LibraryReport::wordFaultsOf (const PartStatistics& stats, const NameWords& words, const Options& options,
                                               juce::StringArray* notices)
{
    juce::StringArray faults;
    auto add = [&] (const juce::String& rule, const juce::String& text)
    {
        if (! options.reportOnly.contains (rule))
            faults.add (text);
        else if (notices != nullptr)
            notices->add (text);
    };
    // An empty part is already a fault in faultsOf, so no word check is made on it.
    if (stats.notes == 0)
        return faults;
    // The quietest note must sit at or below maxGhostShare of the loudest: with a share of 0.5 and
    // a loudest note of 100, a quietest note of 60 fails and 40 passes.
    if (words.ghostNotes && stats.lowestVelocity > options.maxGhostShare * stats.highestVelocity)
        add ("words", "ghost notes at " + juce::String (stats.lowestVelocity) + " of " + juce::String (stats.highestVelocity)
                          + " (at most " + percent (options.maxGhostShare) + " of the accent)");
    // Offbeat onsets are compared against the main onsets, which the text calls the onsets louder
    // than ghost notes.
    if (words.offbeat && stats.mainOnsets > 0 && (double)stats.offbeatOnsets < options.minOffbeatShare * stats.mainOnsets)
        add ("words", "offbeat on " + percent ((double)stats.offbeatOnsets / stats.mainOnsets)
                          + " of the onsets louder than ghost notes (at least " + percent (options.minOffbeatShare) + ")");
    // A negative shortest free note stands for none found and skips the test.
    if (words.held && stats.shortestFreeNote >= 0 && stats.shortestFreeNote < options.minHeldTicks)
        add ("words", "a held part with a note of " + juce::String (stats.shortestFreeNote) + " ticks (at least "
                          + juce::String (options.minHeldTicks) + ")");
    // The accent is the distance from the median velocity up to the highest: a median of 90 and a
    // highest of 100 give 10 steps.
    if (words.accented && stats.highestVelocity - stats.medianVelocity < options.minAccentSteps)
        add ("words", "accents " + juce::String (stats.highestVelocity - stats.medianVelocity)
                          + " velocity steps above the middle velocity (at least " + juce::String (options.minAccentSteps) + ")");
    // The metre is compared as text, so only exactly "3/4" and "6/8" start the two metre checks; a
    // waltz rendered in another metre is not judged here.
    const auto metre = juce::String (stats.metreNumerator) + "/" + juce::String (stats.metreDenominator);
    if (words.waltz && metre == "3/4" && stats.downbeatBars < stats.metreBars)
        add ("words", "a waltz starting " + juce::String (stats.downbeatBars) + " of " + juce::String (stats.metreBars)
                          + " bars of 3/4 on the downbeat");
    if (words.sixEight && metre == "6/8" && stats.accentedBeatBars < stats.metreBars)
        add ("words", "a six-eight part accenting both dotted beats in " + juce::String (stats.accentedBeatBars) + " of "
                          + juce::String (stats.metreBars) + " bars of 6/8");
    return faults;
}

// Both vectors must be sorted and free of repeats, as run makes them before calling, and a merge
// walk counts the common values in one pass. For {1,2,3} and {2,3,4} two values are common and the
// union holds four, giving 0.5; two empty sets give 0 instead of a division by zero.
double LibraryReport::jaccard (const std::vector<juce::int64>& a, const std::vector<juce::int64>& b)
{
    size_t i = 0, j = 0, common = 0;
    while (i < a.size() && j < b.size())
    {
        if (a[i] < b[j])
            ++i;
        else if (b[j] < a[i])
            ++j;
        else
        {
            ++common;
            ++i;
            ++j;
        }
    }
    const auto all = a.size() + b.size() - common;
    return all > 0 ? (double)common / (double)all : 0.0;
}

bool LibraryReport::hasNumberPrefix (const juce::String& name)
{
    // True only for a name whose first space follows nothing but digits: "01 Bass" is true, while
    // "808" (no space), " Bass" (empty first word) and "A1 Lead" are false.
    const auto first = name.upToFirstOccurrenceOf (" ", false, false);
    return name.contains (" ") && first.isNotEmpty() && first.containsOnly ("0123456789");
}

juce::StringArray LibraryReport::faultsOf (const PartStatistics& stats, bool chordFollowing, const Options& options,
                                           const juce::String& leapFamily, juce::StringArray* notices)
{
    juce::StringArray faults;
    auto add = [&] (const juce::String& rule, const juce::String& text)
    {
        if (! options.reportOnly.contains (rule))
            faults.add (text);
        else if (notices != nullptr)
            notices->add (text);
    };
    // These four checks bypass reportOnly: an empty part, a note outside the MIDI range, too small
    // a share in the scale or chord, and missed chord changes in a chord-following part are always
    // faults.
    if (stats.notes == 0)
        faults.add ("an empty part");
    if (! stats.notesInRange)
        faults.add ("a note outside 0 ... 127");
    if (stats.notes > 0 && stats.inScaleOrChord < options.minimumInScaleOrChord)
        faults.add (percent (stats.inScaleOrChord) + " of the notes in the scale or the chord");
    // changeMisses counts the chord changes with no chord tone; only parts tagged bass, chords or
    // arpeggio must hit them.
    if (chordFollowing && stats.changeMisses > 0)
        faults.add ("no chord tone at " + juce::String (stats.changeMisses) + " chord change(s), first at tick "
                    + juce::String (stats.firstChangeMiss));
    // Stray note-offs and notes started on a sounding note are reported together, with the tick of
    // the first of either kind.
    if (stats.strayNoteOffs > 0 || stats.layerCollisions > 0)
        add ("layers", juce::String (stats.strayNoteOffs) + " stray note-off(s) and " + juce::String (stats.layerCollisions)
                           + " note(s) on a sounding note, first at tick " + juce::String (stats.firstLayerFault));
    const int limit = leapLimit (leapFamily, stats, options);
    // The two notes of the leap are named only when the statistics recorded both (a negative value
    // means unknown), and the limit text names the family, marked "wide" for a wide arpeggio.
    if (limit >= 0 && stats.maxChangeLeap > limit)
        add ("leaps", "a leap of " + juce::String (stats.maxChangeLeap) + " semitones"
                          + (stats.largestLeapFrom >= 0 && stats.largestLeapTo >= 0
                                 ? " (" + juce::MidiMessage::getMidiNoteName (stats.largestLeapFrom, true, true, 4) + " to "
                                       + juce::MidiMessage::getMidiNoteName (stats.largestLeapTo, true, true, 4) + ")"
                                 : juce::String())
                          + " at the chord change at tick " + juce::String (stats.firstLargestLeap) + " (at most "
                          + juce::String (limit) + ", "
                          + (isWideArpeggio (leapFamily, stats, options) ? juce::String ("wide ") : juce::String()) + leapFamily
                          + ")");
    return faults;
}

LibraryReport::Report LibraryReport::run (LibraryRender& renderer, const std::vector<ProgressionFile>& progressions,
                                          const Options& options, const std::function<void (const RenderRow&)>& progress)
{
    Report report;
    // The limits are copied into the report so that formatTable and formatFigures can print them
    // and test against them without the Options.
    report.maxChangeLeap = options.maxChangeLeap;
    report.maxMelodyLeap = options.maxMelodyLeap;
    report.maxWideArpeggioLeap = options.maxWideArpeggioLeap;
    report.wideArpeggioSpan = options.wideArpeggioSpan;
    report.minDirectionShare = options.minDirectionShare;
    report.maxClashShare = options.maxClashShare;
    report.melodyCeiling = options.melodyCeiling;
    report.maxSharedOpening = options.maxSharedOpening;
    report.maxInversionClashExcess = options.maxInversionClashExcess;
    report.minInvertedNotes = options.minInvertedNotes;
    report.maxDroneClashShare = options.maxDroneClashShare;
    report.minDroneOutsideKeyCover = options.minDroneOutsideKeyCover;
    report.maxDroneBesideBassShare = options.maxDroneBesideBassShare;
    report.maxDroneLeap = options.maxDroneLeap;
    report.maxDroneOverhang = options.maxDroneOverhang;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // A lambda because the determinism pass reloads the library, which makes new patch models, and
    // must select them again by name.
    auto selectPatches = [&renderer, &options]
    {
        juce::Array<PatchModel*> selected;
        for (auto* patch : renderer.getPatches())
            if (wanted (patch->getName(), options.patchNames, options.exactNames))
                selected.add (patch);
        return selected;
    };
    auto patches = selectPatches();
    // With nothing selected the report holds only this fault; its rows and summaries stay empty.
    if (patches.isEmpty())
    {
        report.faults.add ("no patch to render");
        return report;
    }

    // Maps a patch name to its summary's index in report.patches; rows, which hold only the name,
    // find their summary through it.
    std::map<juce::String, size_t> summaryOf;
    for (auto* patch : patches)
    {
        PatchSummary summary;
        summary.name = patch->getName();
        summary.tags = patch->getTags().joinIntoString (",");
        summary.sound = patch->getSoundName();
        summary.chordFollowing = isChordFollowing (patch->getTags());
        summary.leapFamily = leapFamily (patch->getTags(), summary.sound);
        summary.voiceLed = summary.leapFamily.isNotEmpty();
        summary.words = wordsOf (summary.name);
        // The metre tags promise what the metre words do.
        summary.words.waltz = summary.words.waltz || patch->getTags().contains ("3/4");
        summary.words.sixEight = summary.words.sixEight || patch->getTags().contains ("6/8");
        // A drone holds the key's tones against the chords on purpose, as a bass line walks through them.
        summary.drone = patch->getTags().contains ("drone") || summary.name.containsIgnoreCase ("drone");
        // Clashes against the chord are judged only for melody or keys parts that are neither
        // tagged bass nor drones.
        summary.clashesJudged = (patch->getTags().contains ("melody") || patch->getTags().contains ("keys"))
                                && ! patch->getTags().contains ("bass") && ! summary.drone;
        // The melody flag enables the register and top-velocity checks.
        summary.melody = patch->getTags().contains ("melody") && ! patch->getTags().contains ("bass");
        if (hasNumberPrefix (summary.name))
        {
            // A name such as "03 Lead" is a fault, or a notice when the "names" rule is listed in
            // reportOnly.
            const auto text = summary.name + ": a number in front of the name";
            (options.reportOnly.contains ("names") ? report.notices : report.faults).add (text);
        }
        summaryOf[summary.name] = report.patches.size();
        report.patches.push_back (summary);
    }

    // An empty File means that no MIDI files are written; otherwise the folder is created before
    // any render writes into it.
    if (options.midiFolder != juce::File())
        options.midiFolder.createDirectory();

    // First pass: every render, in library order. The rows of one patch follow the progressions and
    // speeds; rowOf finds a row by patch, progression and speed.
    std::map<std::tuple<juce::String, size_t, size_t>, size_t> rowOf;
    // One hash per row, pushed in step with report.rows, so hashes[r] belongs to row r throughout
    // the later passes.
    std::vector<juce::int64> hashes;
    // Per patch and render, every note as (onset tick, pitch class), for the near-duplicates.
    std::map<juce::String, std::vector<std::vector<juce::int64>>> onsetsOf;
    // The pair of progression p and speed s is render p * speeds + s, counting from zero;
    // renderName below reverses that.
    const size_t renderCount = progressions.size() * options.speeds.size();
    for (size_t p = 0; p < progressions.size(); ++p)
    {
        const auto& progression = progressions[p];
        // The progression and the speed are set before the loop over patches, so every patch of
        // one render sees the same settings.
        renderer.setProgression (progression);
        for (size_t s = 0; s < options.speeds.size(); ++s)
        {
            const auto speed = options.speeds[s];
            renderer.setSpeed (speed);
            for (auto* patch : patches)
            {
                const auto t0 = juce::Time::getMillisecondCounterHiRes();
                // The render time alone is measured; the extra renders and the analysis below are
                // left out of the milliseconds.
                const auto part = renderer.render (*patch);
                const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - t0;

                RenderRow row;
                row.patch = patch->getName();
                row.progression = progression.name;
                row.speed = speed;
                row.milliseconds = milliseconds;
                const auto& summary = report.patches[summaryOf[row.patch]];
                // Voice-led parts are rendered once more per chord change with the previous chord
                // held, and analysePart gets those notes to judge the leaps; other parts skip
                // these renders.
                if (summary.leapFamily.isNotEmpty())
                {
                    const auto held = renderer.renderHeldChords (*patch, part);
                    row.stats = analysePart (part, progression.progression, &held);
                }
                else
                    row.stats = analysePart (part, progression.progression);
                // Drones get a further render over the key's tonic chord, which gives the drone's
                // own pitches; the leap and overhang measures compare the part against it.
                if (summary.drone)
                {
                    const auto ownPitches = renderer.renderOverTonicChord (*patch, part);
                    measureVoiceLeaps (part, ownPitches, row.stats);
                    measureFigureOverhang (part, ownPitches, row.stats);
                }
                // The row's faults and notices are filled first by the checks that write straight
                // into row.notices.
                row.faults = faultsOf (row.stats, summary.chordFollowing, options, summary.leapFamily, &row.notices);
                row.faults.addArray (droneLeapFaultsOf (row.stats, summary.drone, options, &row.notices));
                row.faults.addArray (droneOverhangFaultsOf (row.stats, summary.drone, options, &row.notices));
                // Figure, word and spike findings are gathered apart so each row can count them
                // whether they end up as faults or notices; the summaries count the renders that
                // have any.
                juce::StringArray figureNotices, wordNotices;
                const auto figureFaults = figureFaultsOf (row.stats, summary.words, options, &figureNotices);
                const auto wordFaults = wordFaultsOf (row.stats, summary.words, options, &wordNotices);
                juce::StringArray spikeNotices;
                const auto spikeFaults = spikeFaultsOf (row.stats, options, &spikeNotices);
                row.figureFindings = figureFaults.size() + figureNotices.size();
                row.wordFindings = wordFaults.size() + wordNotices.size();
                row.spikeFindings = spikeFaults.size() + spikeNotices.size();
                row.faults.addArray (figureFaults);
                row.faults.addArray (wordFaults);
                row.faults.addArray (spikeFaults);
                row.faults.addArray (registerFaultsOf (row.stats, summary.melody, options, &row.notices));
                row.notices.addArray (figureNotices);
                row.notices.addArray (wordNotices);
                row.notices.addArray (spikeNotices);
                // Exactly one register test applies: a sub bass must stay inside the sub register,
                // every other part inside the playing range.
                if (const auto fault = isSubBass (summary) ? subRegisterFault (row.stats) : playingRangeFault (row.stats);
                    fault.isNotEmpty())
                    row.faults.add (fault);
                auto& byRender = onsetsOf[row.patch];
                // Each patch gets a slot per render, so the onset sets of two patches line up
                // render by render for the near-duplicate search.
                byRender.resize (renderCount);
                auto& onsets = byRender[p * options.speeds.size() + s];
                // Each note becomes its start tick shifted left four bits with its pitch class in
                // the low bits, where 0 ... 11 fits: note 64 starting at tick 96 gives 96 * 16 + 4
                // = 1540. The octave does not count, so the same line an octave away matches.
                forEachNote (part.file, [&onsets] (const juce::MidiMessage& noteOn, int start, int)
                             { onsets.push_back (((juce::int64)start << 4) | (noteOn.getNoteNumber() % 12)); });

                // The level is measured once per patch, at speed 1 over the named level
                // progression, and only when a meter was given.
                if (options.levelMeter != nullptr && speed == 1.0 && progression.name == options.levelProgression)
                    row.level = options.levelMeter->measure (part.file, part.lengthTicks, patch->getSoundName(), patch->getGain(),
                                                             renderer.getGenerator().getBpm());
                if (options.midiFolder != juce::File())
                {
                    auto out = options.midiFolder.getChildFile (
                        fileNamePart (patch->getName() + " - " + progression.name + " - " + speedText (speed) + ".mid"));
                    // The old file is deleted first because a juce::FileOutputStream opened on an
                    // existing file writes at its end.
                    out.deleteFile();
                    juce::FileOutputStream stream (out);
                    // The second argument of writeTo is the MIDI file type, here type 1.
                    part.file.writeTo (stream, 1);
                }
                // Prints the part with its length in beats of 96 ticks, followed by describePart's
                // listing.
                if (options.printNotes)
                    std::cout << "--- " << patch->getName() << " / " << progression.name << " / speed " << speedText (speed)
                              << " / " << part.lengthTicks / 96 << " beats\n"
                              << describePart (part);
                // rowOf lets the determinism pass and the openings find this row by patch name,
                // progression index and speed index.
                rowOf[{ row.patch, p, s }] = report.rows.size();
                report.rows.push_back (row);
                // The hash covers only the note list, so two renders that differ in other events
                // still count as the same part.
                hashes.push_back (noteListOf (part.file).hashCode64());
            }
        }
    }

    // Second pass: the library loaded afresh (new patch models, whose scripts run again) and every
    // render again in reverse order, so that neither a script nor state left behind by another
    // render can change a part unnoticed.
    if (options.checkDeterminism)
    {
        // Reloading runs the patch scripts afresh, and walking progressions, speeds and patches
        // backwards changes which render comes before which, so a part that depends on an earlier
        // render gets another hash.
        renderer.reloadLibrary();
        patches = selectPatches();
        // Counts down without wrapping: p-- > 0 tests before it decrements, so the body sees size
        // - 1 down to 0 and an empty list runs no pass.
        for (size_t p = progressions.size(); p-- > 0;)
        {
            renderer.setProgression (progressions[p]);
            for (size_t s = options.speeds.size(); s-- > 0;)
            {
                renderer.setSpeed (options.speeds[s]);
                for (int i = patches.size(); --i >= 0;)
                {
                    const auto found = rowOf.find ({ patches[i]->getName(), p, s });
                    // A reloaded patch whose name has no row from the first pass is skipped.
                    if (found == rowOf.end())
                        continue;
                    if (noteListOf (renderer.render (*patches[i]).file).hashCode64() != hashes[found->second])
                    {
                        auto& row = report.rows[found->second];
                        // The row is marked and given a fault; the later fold into summaries and
                        // report.faults picks it up.
                        row.deterministic = false;
                        row.faults.add ("another part when rendered again");
                    }
                }
            }
        }
    }

    // Summaries, faults and duplicates (the same notes in every render).
    std::map<juce::String, std::vector<juce::int64>> fingerprints;
    for (size_t r = 0; r < report.rows.size(); ++r)
    {
        const auto& row = report.rows[r];
        auto& summary = report.patches[summaryOf[row.patch]];
        const auto& st = row.stats;
        // A beat is 96 ticks throughout this file, so a part of 1536 ticks has 16 beats.
        const int beats = st.lengthTicks / 96;
        // The first row of a patch seeds the fewest and most notes and beats, and later rows widen
        // them.
        if (summary.renders == 0)
        {
            summary.minNotes = summary.maxNotes = st.notes;
            summary.minBeats = summary.maxBeats = beats;
        }
        ++summary.renders;
        summary.minNotes = juce::jmin (summary.minNotes, st.notes);
        summary.maxNotes = juce::jmax (summary.maxNotes, st.notes);
        summary.minBeats = juce::jmin (summary.minBeats, beats);
        summary.maxBeats = juce::jmax (summary.maxBeats, beats);
        // Empty renders leave the pitch range and, further down, the velocity range untouched.
        if (st.notes > 0)
        {
            summary.lowest = juce::jmin (summary.lowest, st.lowest);
            summary.highest = juce::jmax (summary.highest, st.highest);
        }
        summary.maxPolyphony = juce::jmax (summary.maxPolyphony, st.maxPolyphony);
        summary.minInScale = juce::jmin (summary.minInScale, st.inScale);
        summary.minInChord = juce::jmin (summary.minInChord, st.inChord);
        summary.minInScaleOrChord = juce::jmin (summary.minInScaleOrChord, st.inScaleOrChord);
        summary.minChangeTones = juce::jmin (summary.minChangeTones, st.changeTones);
        summary.changeMisses += st.changeMisses;
        summary.milliseconds += row.milliseconds;
        summary.faults += row.faults.size();
        summary.layerFaults += st.strayNoteOffs + st.layerCollisions;
        summary.maxChangeLeap = juce::jmax (summary.maxChangeLeap, st.maxChangeLeap);
        summary.changeLeaps += st.changeLeaps;
        summary.changeLeapSum += st.changeLeapSum;
        // leapsOver counts the renders over the limit, each judged with the limit for its own
        // statistics, since whether an arpeggio is wide depends on its span in that render.
        const int limit = leapLimit (summary.leapFamily, st, options);
        summary.leapsOver += limit >= 0 && st.maxChangeLeap > limit ? 1 : 0;
        if (st.notes > 0)
        {
            summary.lowestVelocity = juce::jmin (summary.lowestVelocity, st.lowestVelocity);
            summary.highestVelocity = juce::jmax (summary.highestVelocity, st.highestVelocity);
        }
        // Only measured rows carry a level, so the summary keeps the one measured at speed 1 over
        // the level progression.
        if (row.level)
            summary.level = row.level;
        // Segments are summed only for names with a direction, and only those going the named way
        // count toward segmentsThatWay.
        if (summary.words.direction != 0)
        {
            summary.lineSegments += st.lineSegments;
            summary.segmentsThatWay += summary.words.direction > 0 ? st.risingSegments : st.fallingSegments;
        }
        summary.notes += st.notes;
        summary.semitoneClashes += st.semitoneClashes;
        summary.invertedNotes += st.invertedNotes;
        summary.invertedClashes += st.invertedClashes;
        summary.rootPositionNotes += st.rootPositionNotes;
        summary.rootPositionClashes += st.rootPositionClashes;
        summary.outsideKeyTicks += st.outsideKeyTicks;
        summary.outsideKeyClashTicks += st.outsideKeyClashTicks;
        // Chord time is summed per speed so that patchFaultsOf and formatFigures can judge each
        // speed on its own.
        summary.chordTimeBySpeed[row.speed] += st.chordTime;
        if (summary.drone)
        {
            // Per speed the drone keeps its largest voice leap and longest notes and overhang, and
            // sums its layer faults.
            summary.voiceLeapBySpeed[row.speed] = juce::jmax (summary.voiceLeapBySpeed[row.speed], st.maxVoiceLeap);
            auto& droneNotes = summary.droneNotesBySpeed[row.speed];
            droneNotes.longest = juce::jmax (droneNotes.longest, st.longestNote);
            droneNotes.longestInFigure = juce::jmax (droneNotes.longestInFigure, st.longestFigureNote);
            droneNotes.overhang = juce::jmax (droneNotes.overhang, st.maxOverhang);
            droneNotes.layerFaults += st.strayNoteOffs + st.layerCollisions;
        }
        summary.maxFigureLeap = juce::jmax (summary.maxFigureLeap, st.maxFigureLeap);
        // These count renders with at least one finding, not the findings themselves.
        summary.figureLeapsOver += row.figureFindings > 0 ? 1 : 0;
        summary.wordMisses += row.wordFindings > 0 ? 1 : 0;
        summary.spikeRenders += row.spikeFindings > 0 ? 1 : 0;
        summary.spikes += st.spikes;
        summary.lineMoves += st.lineMoves;
        summary.stepMoves += st.stepMoves;
        summary.onsetRuns += st.onsetRuns;
        summary.gallops += st.gallops;
        summary.strongBeatOnsets += st.strongBeatOnsets;
        summary.strongBeatVelocities += st.strongBeatVelocities;
        summary.weakBeatOnsets += st.weakBeatOnsets;
        summary.weakBeatVelocities += st.weakBeatVelocities;
        summary.topVelocityNotes += st.topVelocityNotes;
        // A triplet feel holds only while every render so far has onsets and at least a quarter of
        // them on triplet positions: 10 onsets need 3 (12 >= 10), and 2 break the chain. The
        // renders == 1 test starts the chain at the first row.
        summary.tripletFeel = (summary.renders == 1 || summary.tripletFeel) && st.onsets > 0 && st.tripletOnsets * 4 >= st.onsets;
        // Bars of 3/4 and of 6/8 are summed apart, each with its count of bars that start on the
        // downbeat or accent both dotted beats.
        if (st.metreNumerator == 3 && st.metreDenominator == 4)
            summary.tripleBars += st.metreBars, summary.tripleDownbeats += st.downbeatBars;
        if (st.metreNumerator == 6 && st.metreDenominator == 8)
            summary.compoundBars += st.metreBars, summary.compoundAccents += st.accentedBeatBars;
        // Row faults and notices enter the report prefixed with patch, progression and speed.
        const auto where = row.patch + " / " + row.progression + " / speed " + speedText (row.speed) + ": ";
        for (const auto& fault : row.faults)
            report.faults.add (where + fault);
        for (const auto& notice : row.notices)
            report.notices.add (where + notice);
        // A patch's fingerprint is its hashes in row order, which is the same render order for
        // every patch, so equal vectors mean the same notes in every render.
        fingerprints[row.patch].push_back (hashes[r]);
        // progress sees each row once its findings are final, after the determinism pass.
        if (progress)
            progress (row);
    }

    // Phrase lengths over the runs of four bars or more at the patch's own speed (1), else over the
    // runs of four bars or more at any speed, else over all runs.
    for (auto& summary : report.patches)
    {
        // Pass 0 takes runs of four bars or more at speed 1, pass 1 runs of four bars or more at
        // any speed, pass 2 every run with notes; the loop stops at the first pass that sets a
        // nonzero maxPhraseBars.
        auto counts = [&summary] (const RenderRow& row, int pass)
        {
            return row.patch == summary.name && row.stats.notes > 0
                   && (pass == 2 || (row.stats.bars >= 4 && (pass == 1 || row.speed == 1.0)));
        };
        for (int pass = 0; pass < 3 && summary.maxPhraseBars == 0; ++pass)
        {
            bool first = true;
            for (const auto& row : report.rows)
                if (counts (row, pass))
                {
                    // In the patch's own bars: at speed 2 a bar of the patch takes half a bar of the run.
                    const int phrase = juce::jmax (1, juce::roundToInt (row.stats.phraseBars * row.speed));
                    summary.minPhraseBars = first ? phrase : juce::jmin (summary.minPhraseBars, phrase);
                    summary.maxPhraseBars = juce::jmax (summary.maxPhraseBars, phrase);
                    first = false;
                }
        }
    }

    // The faults of each patch over all its renders.
    for (auto& summary : report.patches)
    {
        juce::StringArray notices;
        // The patch-level checks run after every row has been folded in, since they need the sums
        // over all renders.
        const auto faults = patchFaultsOf (summary, options, &notices);
        summary.faults += faults.size();
        for (const auto& fault : faults)
            report.faults.add (summary.name + ": " + fault);
        for (const auto& notice : notices)
            report.notices.add (summary.name + ": " + notice);
    }

    // The rhythm's period and the end of the phrase, over the longest renders at speed 1 (else at
    // any speed).
    for (auto& summary : report.patches)
    {
        // A run at speed 1 wins over a longer run at another speed: the first speed-1 row resets
        // the choice, after which only longer speed-1 rows replace it.
        int longest = 0;
        bool atSpeedOne = false;
        for (const auto& row : report.rows)
            if (row.patch == summary.name && row.stats.notes > 0)
            {
                const bool one = row.speed == 1.0;
                if ((one && ! atSpeedOne) || (one == atSpeedOne && row.stats.bars > longest))
                    longest = row.stats.bars, atSpeedOne = one;
            }
        // Over all rows of that length and speed class the rhythm period is the smallest, the last
        // bar turns only if it turns in each, and the fill is the first row's.
        bool first = true;
        for (const auto& row : report.rows)
            if (row.patch == summary.name && row.stats.notes > 0 && row.stats.bars == longest && (row.speed == 1.0) == atSpeedOne)
            {
                summary.rhythmBars = first ? row.stats.rhythmBars : juce::jmin (summary.rhythmBars, row.stats.rhythmBars);
                summary.lastBarTurns = (first || summary.lastBarTurns) && row.stats.lastBarTurns;
                if (first)
                    summary.fill = row.stats.fill;
                first = false;
            }
    }

    // The map groups patches whose hash vectors are equal; each group of two or more is a set of
    // duplicates.
    std::map<std::vector<juce::int64>, juce::StringArray> byFingerprint;
    for (const auto& summary : report.patches)
        byFingerprint[fingerprints[summary.name]].add (summary.name);
    for (const auto& [fingerprint, names] : byFingerprint)
    {
        juce::ignoreUnused (fingerprint);
        if (names.size() < 2)
            continue;
        for (const auto& name : names)
        {
            auto& summary = report.patches[summaryOf[name]];
            summary.duplicates = names;
            // Each duplicate lists the others of its group, without itself.
            summary.duplicates.removeString (name);
        }
        report.faults.add ("the same parts in every render: " + names.joinIntoString (", "));
    }

    // Near-duplicates: a pair of patches whose notes overlap by more than the largest similarity in
    // any one render (the same parts in every render are reported above). The sizes bound the
    // similarity, so most renders of most pairs need no comparison.
    for (auto& [name, byRender] : onsetsOf)
    {
        juce::ignoreUnused (name);
        for (auto& onsets : byRender)
        {
            // Sorting and removing repeats give the sorted, unique sets that jaccard needs; two
            // notes of one pitch class at one tick count once.
            std::sort (onsets.begin(), onsets.end());
            onsets.erase (std::unique (onsets.begin(), onsets.end()), onsets.end());
        }
    }
    // With 3 speeds, render 5 is progression 1 at the third speed.
    auto renderName = [&] (size_t render)
    {
        return progressions[render / options.speeds.size()].name + " at speed "
               + speedText (options.speeds[render % options.speeds.size()]);
    };
    for (size_t a = 0; a < report.patches.size(); ++a)
        for (size_t b = a + 1; b < report.patches.size(); ++b)
        {
            auto& first = report.patches[a];
            auto& second = report.patches[b];
            const auto& x = onsetsOf[first.name];
            const auto& y = onsetsOf[second.name];
            // The pair's best similarity over all renders and the render where it occurs; it stays
            // 0 and render 0 when no render is compared.
            double similarity = 0.0;
            size_t where = 0;
            for (size_t render = 0; render < juce::jmin (x.size(), y.size()); ++render)
            {
                // Jaccard can be no larger than the smaller set's size over the larger's, since
                // the common notes fit in the smaller set and the union holds the larger. A render
                // whose bound is at most the smallest of the threshold, both patches' best so far
                // and this pair's best cannot raise the pair's best, so it is skipped.
                const auto smaller = (double)juce::jmin (x[render].size(), y[render].size());
                const auto larger = (double)juce::jmax (x[render].size(), y[render].size());
                if (larger == 0.0
                    || smaller / larger <= juce::jmin (options.maxSimilarity, first.similarity, second.similarity, similarity))
                    continue;
                if (const auto found = jaccard (x[render], y[render]); found > similarity)
                    similarity = found, where = render;
            }
            // Each patch keeps its highest similarity to any other patch and where it occurred,
            // updated from both sides of the pair.
            for (const auto& [summary, other] : { std::pair{ &first, &second }, std::pair{ &second, &first } })
                if (similarity > summary->similarity)
                {
                    summary->similarity = similarity;
                    summary->mostSimilar = other->name;
                    summary->similarIn = renderName (where);
                }
            // Pairs already reported as exact duplicates are not reported again as
            // near-duplicates.
            if (similarity > options.maxSimilarity && ! first.duplicates.contains (second.name))
            {
                const auto text = "near-duplicates (similarity " + juce::String (similarity, 2) + " over " + renderName (where)
                                  + "): " + first.name + ", " + second.name;
                (options.reportOnly.contains ("similar") ? report.notices : report.faults).add (text);
            }
        }

    // Openings: the patches that open with the same bar in one render, at most a few of them.
    {
        // Keyed by render index and opening bar text; the value lists the patches that open that
        // way in that render.
        std::map<std::pair<size_t, juce::String>, juce::StringArray> byOpening;
        for (const auto& [key, r] : rowOf)
        {
            const auto& row = report.rows[r];
            if (row.stats.opening.isNotEmpty())
                byOpening[{ std::get<1> (key) * options.speeds.size() + std::get<2> (key), row.stats.opening }].add (row.patch);
        }
        // The largest group of each bar over the renders, in library order.
        std::map<juce::String, std::pair<size_t, juce::StringArray>> largest;
        for (auto& [key, names] : byOpening)
        {
            // Names are put in library order through summaryOf, so the groups and printed lists
            // follow the library.
            std::sort (names.begin(), names.end(),
                       [&summaryOf] (const juce::String& a, const juce::String& b) { return summaryOf[a] < summaryOf[b]; });
            // For each opening bar only its largest group over the renders counts; renders are met
            // in index order and only a strictly larger group replaces one, so the earliest render
            // of that size is kept.
            auto& best = largest[key.second];
            if (names.size() > best.second.size())
                best = { key.first, names };
            // The single largest group over all bars and renders goes into the report for
            // formatFigures.
            if (names.size() > report.sharedOpening.size())
            {
                report.sharedOpening = names;
                report.sharedOpeningBar = key.second;
                report.sharedOpeningIn = renderName (key.first);
            }
        }
        // Every bar whose largest group exceeds maxSharedOpening patches is a finding, under the
        // "openings" rule.
        for (const auto& [bar, group] : largest)
            if (group.second.size() > options.maxSharedOpening)
            {
                const auto text = juce::String (group.second.size()) + " patches open with the same bar (" + bar + ") over "
                                  + renderName (group.first) + " (at most " + juce::String (options.maxSharedOpening)
                                  + "): " + group.second.joinIntoString (", ");
                (options.reportOnly.contains ("openings") ? report.notices : report.faults).add (text);
            }
    }

    // The share of patches that play one velocity throughout.
    for (const auto& summary : report.patches)
        report.flatPatches += summary.flat() ? 1 : 0;
    // The share of flat patches is judged once over the whole library; a patch that plays one
    // velocity is not a fault by itself.
    const auto patchCount = (int)report.patches.size();
    if (patchCount > 0 && (double)report.flatPatches / patchCount > options.maxFlatShare)
    {
        const auto text = juce::String (report.flatPatches) + " of " + juce::String (patchCount) + " patches ("
                          + percent ((double)report.flatPatches / patchCount) + ") play one velocity throughout (at most "
                          + percent (options.maxFlatShare) + ")";
        (options.reportOnly.contains ("flat") ? report.notices : report.faults).add (text);
    }

    // The spread of the preview levels: the loudest patch against the quietest.
    for (const auto& summary : report.patches)
        if (summary.level)
        {
            // The first measured patch seeds both ends, so the loudest and quietest names stay
            // empty when no level was measured.
            if (report.loudest.isEmpty() || *summary.level > report.highestLevel)
            {
                report.loudest = summary.name;
                report.highestLevel = *summary.level;
            }
            if (report.quietest.isEmpty() || *summary.level < report.lowestLevel)
            {
                report.quietest = summary.name;
                report.lowestLevel = *summary.level;
            }
        }
    // The spread between the loudest and quietest preview levels is tested against maxLevelSpread
    // and reported with both patches.
    if (report.levelSpread() > options.maxLevelSpread)
    {
        const auto text = "the preview levels spread over " + juce::String (report.levelSpread(), 1) + " dB (at most "
                          + juce::String (options.maxLevelSpread, 1) + "): loudest " + report.loudest + " ("
                          + juce::String (report.highestLevel, 1) + " dB), quietest " + report.quietest + " ("
                          + juce::String (report.lowestLevel, 1) + " dB)";
        (options.reportOnly.contains ("level") ? report.notices : report.faults).add (text);
    }

    // The total time covers both render passes and all analysis.
    report.milliseconds = juce::Time::getMillisecondCounterHiRes() - started;
    return report;
}
// Lists a part for printing: each tick with a chord gets a "==" line with the chord's notes, each
// tick with note starts a line of name:length pairs and the velocities used there.
juce::String LibraryReport::describePart (const RenderedPart& part)
{
    auto position = [] (int tick)
    {
        // Bar, beat and sixteenth from 1, with 384 ticks a bar, 96 a beat and 24 a sixteenth, plus
        // any remainder: tick 500 gives "2.2.1+20".
        return juce::String (tick / 384 + 1) + "." + juce::String (tick % 384 / 96 + 1) + "." + juce::String (tick % 96 / 24 + 1)
               + (tick % 24 != 0 ? "+" + juce::String (tick % 24) : juce::String());
    };
    auto name = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); };

    // Events by tick: chords first, then note starts.
    std::map<int, juce::StringArray> notes;
    std::map<int, std::set<int>> velocities;
    std::map<int, std::set<int>> chordNotes;
    // Only note-ons of the chord sequence count; a std::set keeps each chord note once, in pitch
    // order.
    for (auto* event : part.chords)
        if (event->message.isNoteOn())
            chordNotes[(int)event->message.getTimeStamp()].insert (event->message.getNoteNumber());
    forEachNote (part.file,
                 [&] (const juce::MidiMessage& noteOn, int start, int end)
                 {
                     // Each note shows with its length in ticks, and all velocities starting at
                     // the tick are gathered into one sorted set.
                     notes[start].add (name (noteOn.getNoteNumber()) + ":" + juce::String (end - start));
                     velocities[start].insert (noteOn.getVelocity());
                 });
    // The union of chord and note ticks in order, so a chord line comes before the notes that
    // start at its tick.
    std::set<int> ticks;
    for (const auto& [tick, c] : chordNotes)
        ticks.insert (tick);
    for (const auto& [tick, n] : notes)
        ticks.insert (tick);

    juce::String out;
    for (auto tick : ticks)
    {
        if (const auto c = chordNotes.find (tick); c != chordNotes.end())
        {
            juce::StringArray names;
            for (auto note : c->second)
                names.add (name (note));
            out << "== " << position (tick) << "  " << names.joinIntoString (" ") << "\n";
        }
        if (const auto n = notes.find (tick); n != notes.end())
        {
            juce::StringArray v;
            for (auto velocity : velocities[tick])
                v.add (juce::String (velocity));
            // The position is padded to nine characters so the note lists line up under each
            // other.
            out << "   " << position (tick).paddedRight (' ', 9) << n->second.joinIntoString (" ") << "  v"
                << v.joinIntoString ("/") << "\n";
        }
    }
    return out;
}

// Each column is padded to a fixed width that matches its header; changing a column means changing
// its width in the header, the rows and the legend below.
juce::String LibraryReport::formatTable (const Report& report)
{
    juce::String out;
    const int nameWidth = 34;
    const int tagsWidth = 28;
    out << juce::String ("patch").paddedRight (' ', nameWidth) << juce::String ("tags").paddedRight (' ', tagsWidth)
        << "renders notes      pitch    poly beats  in-scale  in-chord  scale|chord  change-tones  misses  leap      velocity  "
           "phrase  rhythm  turn  way     clash  figure  feel  3/4     6/8     layers  similar      level   ms/render  faults\n";
    for (const auto& p : report.patches)
    {
        // An asterisk after the tags marks a chord-following patch.
        out << p.name.paddedRight (' ', nameWidth) << (p.tags + (p.chordFollowing ? " *" : "")).paddedRight (' ', tagsWidth)
            << juce::String (p.renders).paddedRight (' ', 8)
            << (juce::String (p.minNotes) + "-" + juce::String (p.maxNotes)).paddedRight (' ', 11)
            << (juce::String (p.lowest) + "-" + juce::String (p.highest)).paddedRight (' ', 9)
            << juce::String (p.maxPolyphony).paddedRight (' ', 5)
            << (juce::String (p.minBeats) + (p.maxBeats != p.minBeats ? "-" + juce::String (p.maxBeats) : juce::String()))
                   .paddedRight (' ', 7)
            << percent (p.minInScale).paddedRight (' ', 10) << percent (p.minInChord).paddedRight (' ', 10)
            << percent (p.minInScaleOrChord).paddedRight (' ', 13) << percent (p.minChangeTones).paddedRight (' ', 14)
            << juce::String (p.changeMisses).paddedRight (' ', 8)
            << (juce::String (p.maxChangeLeap) + "/" + meanLeapText (p) + (p.voiceLed ? " v" : "")).paddedRight (' ', 10)
            << (juce::String (p.lowestVelocity) + "-" + juce::String (p.highestVelocity) + (p.flat() ? " =" : ""))
                   .paddedRight (' ', 10)
            << rangeText (p.minPhraseBars, p.maxPhraseBars).paddedRight (' ', 8)
            << juce::String (p.rhythmBars).paddedRight (' ', 8)
            << juce::String (p.lastBarTurns ? "yes" : "-").paddedRight (' ', 6)
            << (p.words.direction == 0 || p.lineSegments == 0
                    ? juce::String ("-")
                    : (p.words.direction > 0 ? "u " : "d ") + percent ((double)p.segmentsThatWay / p.lineSegments))
                   .paddedRight (' ', 8)
            << (p.clashesJudged && p.notes > 0 ? percent ((double)p.semitoneClashes / p.notes) : juce::String ("-"))
                   .paddedRight (' ', 7)
            << (p.maxFigureLeap > 0 ? juce::String (p.maxFigureLeap) + (p.words.wideSpan ? " w" : "") : juce::String ("-"))
                   .paddedRight (' ', 8)
            << juce::String (p.tripletFeel ? "3" : "-").paddedRight (' ', 6)
            << (p.tripleBars > 0 ? percent ((double)p.tripleDownbeats / p.tripleBars) : juce::String ("-")).paddedRight (' ', 8)
            << (p.compoundBars > 0 ? percent ((double)p.compoundAccents / p.compoundBars) : juce::String ("-"))
                   .paddedRight (' ', 8)
            << juce::String (p.layerFaults).paddedRight (' ', 8) << juce::String (p.similarity, 2).paddedRight (' ', 13)
            << levelText (p.level).paddedRight (' ', 8)
            << juce::String (p.renders > 0 ? p.milliseconds / p.renders : 0.0, 1).paddedRight (' ', 11) << juce::String (p.faults)
            << (p.duplicates.isEmpty() ? "" : "  same as " + p.duplicates.joinIntoString (", ")) << "\n";
    }
    // The legend explains each column's abbreviations and over which renders each figure is taken.
    out << "(notes: fewest-most per render; pitch: lowest-highest; beats: length of the part; in-scale, in-chord (the chord "
           "sounding at the note's start), scale|chord, change-tones (chord notes among the first notes after a chord change): "
           "the lowest share of any render; misses: chord changes started off the chord, all renders; * follows the chords; "
           "leap: largest/mean leap in semitones at a chord change, v: checked (voice-led); velocity: lowest-highest, = flat; "
           "phrase: the patch's bars after which the part repeats, over the runs of four bars or more at speed 1; rhythm: bars "
           "after which the onsets repeat, turn: the phrase's last bar plays a rhythm of its own (both over the longest runs at "
           "speed 1); way: share of the chords in which the line runs the way the name says (u up, d down); clash: melody and "
           "keys notes a semitone from the chord; figure: largest leap between onsets of a part of one voice (w: named for wide "
           "spans); feel: 3 for a triplet or shuffle feel; 3/4: share of the bars of 3/4 starting on the downbeat, 6/8: share of "
           "the bars of 6/8 whose two dotted beats are the loudest onsets (both at speed 1); layers: stray note-offs and notes "
           "on a sounding note; similar: "
           "largest "
           "Jaccard similarity to the nearest other patch in one render; level: preview level in dBFS (RMS) over the level "
           "progression at speed 1)\n\n";

    // A summary per tag (untagged parts under "-").
    std::map<juce::String, std::vector<const PatchSummary*>> byTag;
    for (const auto& p : report.patches)
    {
        // A patch with several tags counts in each tag's row, and untagged patches go under "-".
        const auto tags = juce::StringArray::fromTokens (p.tags, ",", "");
        if (tags.isEmpty())
            byTag["-"].push_back (&p);
        for (const auto& tag : tags)
            byTag[tag].push_back (&p);
    }
    out << juce::String ("tag").paddedRight (' ', 12)
        << "patches  pitch    min in-scale  min scale|chord  min change-tones  misses  max leap  mean leap  flat    phrase  "
           "rhythm  2+ bars  turns  feel  faults\n";
    for (const auto& [tag, members] : byTag)
    {
        // lowest starts at 127 and highest at 0, so the first member sets both.
        int lowest = 127, highest = 0, misses = 0, faults = 0, maxLeap = 0, flat = 0, minPhrase = 0, maxPhrase = 0;
        int minRhythm = 0, maxRhythm = 0, longRhythms = 0, turns = 0, triplets = 0;
        // A PatchSummary serves only to sum leap counts and leap sums, so meanLeapText gives the
        // tag's mean over all its leaps rather than a mean of the patches' means.
        PatchSummary leaps;
        double inScale = 1.0, inScaleOrChord = 1.0, changeTones = 1.0;
        for (const auto* p : members)
        {
            maxLeap = juce::jmax (maxLeap, p->maxChangeLeap);
            leaps.changeLeaps += p->changeLeaps;
            leaps.changeLeapSum += p->changeLeapSum;
            flat += p->flat() ? 1 : 0;
            // The minima take the first member's value rather than starting from zero, which would
            // always win.
            minPhrase = p == members.front() ? p->minPhraseBars : juce::jmin (minPhrase, p->minPhraseBars);
            minRhythm = p == members.front() ? p->rhythmBars : juce::jmin (minRhythm, p->rhythmBars);
            maxRhythm = juce::jmax (maxRhythm, p->rhythmBars);
            longRhythms += p->rhythmBars >= 2 ? 1 : 0;
            turns += p->lastBarTurns ? 1 : 0;
            triplets += p->tripletFeel ? 1 : 0;
            maxPhrase = juce::jmax (maxPhrase, p->maxPhraseBars);
            lowest = juce::jmin (lowest, p->lowest);
            highest = juce::jmax (highest, p->highest);
            inScale = juce::jmin (inScale, p->minInScale);
            inScaleOrChord = juce::jmin (inScaleOrChord, p->minInScaleOrChord);
            changeTones = juce::jmin (changeTones, p->minChangeTones);
            misses += p->changeMisses;
            faults += p->faults;
        }
        out << tag.paddedRight (' ', 12) << juce::String ((int)members.size()).paddedRight (' ', 9)
            << (juce::String (lowest) + "-" + juce::String (highest)).paddedRight (' ', 9)
            << percent (inScale).paddedRight (' ', 14) << percent (inScaleOrChord).paddedRight (' ', 17)
            << percent (changeTones).paddedRight (' ', 18) << juce::String (misses).paddedRight (' ', 8)
            << juce::String (maxLeap).paddedRight (' ', 10) << meanLeapText (leaps).paddedRight (' ', 11)
            << percent ((double)flat / (double)members.size()).paddedRight (' ', 8)
            << rangeText (minPhrase, maxPhrase).paddedRight (' ', 8) << rangeText (minRhythm, maxRhythm).paddedRight (' ', 8)
            << juce::String (longRhythms).paddedRight (' ', 9) << juce::String (turns).paddedRight (' ', 7)
            << juce::String (triplets).paddedRight (' ', 6) << juce::String (faults) << "\n";
    }
    out << "(rhythm: the rhythm periods in bars; 2+ bars: patches whose rhythm repeats after two bars or more; turns: patches "
           "whose phrase ends on a bar of a rhythm of its own; feel: patches with a triplet or shuffle feel)\n";

    // The leaps at chord changes per voice-led family, against the family's limit.
    std::map<juce::String, std::vector<const PatchSummary*>> byFamily;
    for (const auto& p : report.patches)
        if (p.leapFamily.isNotEmpty())
            byFamily[p.leapFamily].push_back (&p);
    // The family table is printed only when some patch is voice-led.
    if (! byFamily.empty())
    {
        out << "\n" << juce::String ("leap family").paddedRight (' ', 14) << "patches  max leap  mean leap  over the limit\n";
        for (const auto& [family, members] : byFamily)
        {
            int maxLeap = 0, over = 0;
            PatchSummary leaps;
            for (const auto* p : members)
            {
                maxLeap = juce::jmax (maxLeap, p->maxChangeLeap);
                leaps.changeLeaps += p->changeLeaps;
                leaps.changeLeapSum += p->changeLeapSum;
                over += p->leapsOver > 0 ? 1 : 0;
            }
            out << family.paddedRight (' ', 14) << juce::String ((int)members.size()).paddedRight (' ', 9)
                << juce::String (maxLeap).paddedRight (' ', 10) << meanLeapText (leaps).paddedRight (' ', 11)
                << juce::String (over) << " patch(es)\n";
        }
        out << "(limits: " << report.maxChangeLeap << " semitones, " << report.maxMelodyLeap << " for a melody, "
            << report.maxWideArpeggioLeap << " for an arpeggio spanning " << report.wideArpeggioSpan
            << " or more; bass lines, drones and chords are not voice-led)\n";
    }

    // formatFigures adds the library-wide lines after both tables.
    out << "\n" << formatFigures (report);

    // The renders, progressions and speeds are counted from the rows, so the footer describes what
    // was actually rendered.
    int renders = 0;
    std::set<juce::String> progressionNames;
    std::set<double> speeds;
    for (const auto& row : report.rows)
    {
        ++renders;
        progressionNames.insert (row.progression);
        speeds.insert (row.speed);
    }
    juce::StringArray speedList;
    for (auto s : speeds)
        speedList.add (speedText (s));
    out << "\n"
        << (int)report.patches.size() << " patches, " << (int)progressionNames.size() << " progressions, speeds "
        << speedList.joinIntoString (", ") << ": " << renders << " renders, " << report.faults.size() << " faults, "
        << report.notices.size() << " notices, " << report.flatPatches << " flat-velocity patches ("
        << percent (report.patches.empty() ? 0.0 : (double)report.flatPatches / (double)report.patches.size()) << "), "
        << juce::String (report.milliseconds / 1000.0, 1) << " s\n";
    // The level line appears only when some patch was measured.
    if (report.loudest.isNotEmpty())
        out << "preview levels over " << juce::String (report.levelSpread(), 1) << " dB: " << report.quietest << " "
            << levelText (report.lowestLevel) << " dB to " << report.loudest << " " << levelText (report.highestLevel) << " dB\n";
    return out;
}

// Library-wide figures, one line per theme, taken from the summaries and the limits copied into
// the report.
juce::String LibraryReport::formatFigures (const Report& report)
{
    auto tagged = [] (const PatchSummary& p, const char* tag)
    { return juce::StringArray::fromTokens (p.tags, ",", "").contains (tag); };
    auto share = [] (int part, int whole) { return juce::String (part) + " of " + juce::String (whole); };
    juce::String out;

    // Direction: the patches named for one and the worst of them.
    int directed = 0, below = 0;
    // worst starts at 1.0, so a patch is named only when some share falls below full.
    double worst = 1.0;
    juce::String worstName;
    for (const auto& p : report.patches)
        if (p.words.direction != 0 && p.lineSegments > 0)
        {
            ++directed;
            const double way = (double)p.segmentsThatWay / p.lineSegments;
            below += way < report.minDirectionShare ? 1 : 0;
            if (way < worst)
                worst = way, worstName = p.name;
        }
    out << "direction: " << directed << " patches named for one, " << below << " running that way in fewer than "
        << percent (report.minDirectionShare) << " of the chords"
        << (worstName.isNotEmpty() ? " (least: " + worstName + ", " + percent (worst) + ")" : juce::String()) << "\n";

    // Clashes: melody and keys notes a semitone from the chord.
    int notes = 0, clashes = 0, over = 0;
    // most starts at 0.0, so a patch is named only when some of its notes clash.
    double most = 0.0;
    juce::String mostName;
    for (const auto& p : report.patches)
        if (p.clashesJudged && p.notes > 0)
        {
            notes += p.notes;
            clashes += p.semitoneClashes;
            const double clash = (double)p.semitoneClashes / p.notes;
            over += clash > report.maxClashShare ? 1 : 0;
            if (clash > most)
                most = clash, mostName = p.name;
        }
    out << "clashes: " << percent (notes > 0 ? (double)clashes / notes : 0.0) << " of the melody and keys notes a semitone from "
        << "the chord, " << over << " patches above " << percent (report.maxClashShare)
        << (mostName.isNotEmpty() ? " (most: " + mostName + ", " + percent (most) + ")" : juce::String()) << "\n";

    // Notes against inverted chords, and drones against chords from outside the key.
    int inverting = 0, invertingOver = 0, drones = 0, dronesOver = 0, restingDrones = 0, besideBassDrones = 0, leapingDrones = 0,
        overhangingDrones = 0;
    double largestExcess = 0.0, mostRubbing = 0.0;
    juce::String excessName, rubbingName;
    for (const auto& p : report.patches)
    {
        if (p.invertedNotes >= report.minInvertedNotes)
        {
            ++inverting;
            // The excess is the inverted clash share minus the root-position share, which counts
            // as zero with no root-position notes, as in patchFaultsOf.
            const double excess = (double)p.invertedClashes / p.invertedNotes
                                  - (p.rootPositionNotes > 0 ? (double)p.rootPositionClashes / p.rootPositionNotes : 0.0);
            invertingOver += excess > report.maxInversionClashExcess ? 1 : 0;
            if (excess > largestExcess)
                largestExcess = excess, excessName = p.name;
        }
        if (p.drone && p.outsideKeyTicks > 0)
        {
            ++drones;
            const double rubbing = (double)p.outsideKeyClashTicks / p.outsideKeyTicks;
            dronesOver += rubbing > report.maxDroneClashShare ? 1 : 0;
            if (rubbing > mostRubbing)
                mostRubbing = rubbing, rubbingName = p.name;
        }
        // A drone counts once toward resting or beside the bass when any single speed trips the
        // test that patchFaultsOf applies per speed.
        bool rests = false, besideBass = false;
        if (p.drone)
            for (const auto& [speed, time] : p.chordTimeBySpeed)
            {
                juce::ignoreUnused (speed);
                rests =
                    rests
                    || (time.outsideKeyChords > 0 && time.outsideKeyShare() < report.minDroneOutsideKeyCover * time.inKeyShare());
                besideBass = besideBass || time.besideBassShare() > report.maxDroneBesideBassShare;
            }
        restingDrones += rests ? 1 : 0;
        besideBassDrones += besideBass ? 1 : 0;
        // Only drones have entries in voiceLeapBySpeed and droneNotesBySpeed, so other patches add
        // nothing to these counts.
        bool leaps = false;
        for (const auto& [speed, leap] : p.voiceLeapBySpeed)
            leaps = leaps || leap > report.maxDroneLeap;
        leapingDrones += leaps ? 1 : 0;
        bool overhangs = false;
        for (const auto& [speed, notes] : p.droneNotesBySpeed)
            overhangs = overhangs || notes.overhang > report.maxDroneOverhang;
        overhangingDrones += overhangs ? 1 : 0;
    }
    out << "inversions: " << share (invertingOver, inverting) << " patches rub against inverted chords more than "
        << percent (report.maxInversionClashExcess) << " more often than against chords in root position"
        << (excessName.isNotEmpty() ? " (most: " + excessName + ", " + percent (largestExcess) + " more)" : juce::String())
        << "\ndrones: " << share (dronesOver, drones) << " drones rub against chords from outside the key for more than "
        << percent (report.maxDroneClashShare) << " of the time"
        << (rubbingName.isNotEmpty() ? " (most: " + rubbingName + ", " + percent (mostRubbing) + ")" : juce::String()) << "; "
        << restingDrones << " sound under chords from outside the key less than " << percent (report.minDroneOutsideKeyCover)
        << " as much as under chords in the key, " << besideBassDrones << " lie a semitone from the chord's bass for more than "
        << percent (report.maxDroneBesideBassShare) << " of their time, at a speed; " << leapingDrones << " leap more than "
        << report.maxDroneLeap << " semitones in a voice, octaves aside, " << overhangingDrones
        << " sound more notes than their figure\n";
    // One line per drone with its figures at each speed and its rubbing against inverted and
    // root-position chords.
    for (const auto& p : report.patches)
        if (p.drone)
        {
            juce::StringArray speeds;
            // Leap and note figures are appended only for speeds where they were recorded.
            for (const auto& [speed, time] : p.chordTimeBySpeed)
                speeds.add ("at speed " + speedText (speed) + " sounding " + percent (time.outsideKeyShare())
                            + " of the time of chords from outside the key against " + percent (time.inKeyShare())
                            + " in the key, " + percent (time.besideBassShare()) + " of its time a semitone from the bass"
                            + (p.voiceLeapBySpeed.count (speed) != 0
                                   ? ", its voices leaping " + juce::String (p.voiceLeapBySpeed.at (speed)) + " semitones at most"
                                   : juce::String())
                            + (p.droneNotesBySpeed.count (speed) != 0 ? droneNotesText (p.droneNotesBySpeed.at (speed))
                                                                      : juce::String()));
            // A share of zero notes prints as 0.0% rather than dividing by zero.
            const auto rubbingShare = [] (int clashes, int notes) { return percent (notes > 0 ? (double)clashes / notes : 0.0); };
            out << "drone " << p.name << ": " << speeds.joinIntoString ("; ") << "; "
                << rubbingShare (p.invertedClashes, p.invertedNotes) << " of its notes over inverted chords rubbing against "
                << "them, " << rubbingShare (p.rootPositionClashes, p.rootPositionNotes) << " over chords in root position\n";
        }

    // Leaps inside figures, and names whose words the part misses.
    const PatchSummary* widest = nullptr;
    int leaping = 0, missing = 0;
    for (const auto& p : report.patches)
    {
        leaping += p.figureLeapsOver > 0 ? 1 : 0;
        missing += p.wordMisses > 0 ? 1 : 0;
        // The widest leap is sought only among patches not named for wide spans, since those have
        // a higher limit.
        if (! p.words.wideSpan && (widest == nullptr || p.maxFigureLeap > widest->maxFigureLeap))
            widest = &p;
    }
    out << "figure leaps: " << leaping << " patches above their limit"
        << (widest != nullptr ? ", the widest not named for wide spans: " + widest->name + ", "
                                    + juce::String (widest->maxFigureLeap) + " semitones"
                              : juce::String())
        << "\nname words: " << missing << " patches miss what their names promise\n";

    // The measures behind the words stepwise, gallop and half-time, patch by patch.
    juce::StringArray measures;
    for (const auto& p : report.patches)
    {
        if (p.words.stepwise && p.lineMoves > 0)
            measures.add (p.name + " moves by step in " + percent ((double)p.stepMoves / p.lineMoves));
        if (p.words.gallop && p.onsetRuns > 0)
            measures.add (p.name + " gallops in " + percent ((double)p.gallops / p.onsetRuns));
        // A beat group with no onsets prints "-" instead of dividing by zero.
        if (p.words.halfTime && (p.weakBeatOnsets > 0 || p.strongBeatOnsets > 0))
            measures.add (
                p.name + " plays beats 2 and 4 at "
                + (p.weakBeatOnsets > 0 ? juce::String ((double)p.weakBeatVelocities / p.weakBeatOnsets, 1) : "-")
                + ", 1 and 3 at "
                + (p.strongBeatOnsets > 0 ? juce::String ((double)p.strongBeatVelocities / p.strongBeatOnsets, 1) : "-"));
    }
    if (! measures.isEmpty())
        out << "word measures: " << measures.joinIntoString ("; ") << "\n";

    // Spikes, the melodies' register and the notes at the top velocity.
    juce::StringArray spiking, highMelodies, atTop;
    const PatchSummary* highest = nullptr;
    for (const auto& p : report.patches)
    {
        if (p.spikes > 0)
            spiking.add (p.name + " (" + juce::String (p.spikes) + " in " + juce::String (p.spikeRenders) + " renders)");
        if (p.melody && p.renders > 0)
        {
            // Only melodies with renders compete for the highest note.
            if (highest == nullptr || p.highest > highest->highest)
                highest = &p;
            if (p.highest >= report.melodyCeiling)
                highMelodies.add (p.name + " " + juce::MidiMessage::getMidiNoteName (p.highest, true, true, 4));
        }
        // Counts melodies with more than half of their notes at 127, a fixed cut apart from
        // maxTopVelocityShare.
        if (p.melody && p.notes > 0 && p.topVelocityNotes * 2 > p.notes)
            atTop.add (p.name + " " + percent ((double)p.topVelocityNotes / p.notes));
    }
    out << "spikes: " << spiking.size() << " patches"
        << (spiking.isEmpty() ? juce::String() : " (" + spiking.joinIntoString (", ") + ")") << "\n";
    out << "melody register: " << highMelodies.size() << " melodies reach "
        << juce::MidiMessage::getMidiNoteName (report.melodyCeiling, true, true, 4)
        << (highMelodies.isEmpty() ? juce::String() : " (" + highMelodies.joinIntoString (", ") + ")")
        << (highest != nullptr
                ? ", the highest melody note " + juce::MidiMessage::getMidiNoteName (highest->highest, true, true, 4) + " ("
                      + highest->name + ")"
                : juce::String())
        << "\n";
    out << "top velocity: " << atTop.size() << " melodies play more than half of their notes at 127"
        << (atTop.isEmpty() ? juce::String() : " (" + atTop.joinIntoString (", ") + ")") << "\n";
    out << "openings: the first bar shared by the most patches in one render: " << report.sharedOpening.size() << " patches"
        << (report.sharedOpening.isEmpty() ? juce::String()
                                           : " (" + report.sharedOpeningBar + " over " + report.sharedOpeningIn
                                                 + "): " + report.sharedOpening.joinIntoString (", "))
        << "\n";

    // Rhythm and phrase ends of the melodies and arpeggios; fills.
    for (const auto* tag : { "melody", "arpeggio" })
    {
        int members = 0, longRhythm = 0, turning = 0;
        for (const auto& p : report.patches)
            if (tagged (p, tag))
            {
                ++members;
                longRhythm += p.rhythmBars >= 2 ? 1 : 0;
                turning += p.lastBarTurns ? 1 : 0;
            }
        out << "rhythm of the " << tag << " patches: " << share (longRhythm, members) << " repeat after two bars or more, "
            << share (turning, members) << " turn on the phrase's last bar\n";
    }
    std::map<juce::String, juce::StringArray> byFill;
    int filling = 0;
    for (const auto& p : report.patches)
        if (p.fill.isNotEmpty())
        {
            ++filling;
            byFill[p.fill].add (p.name);
        }
    juce::StringArray shared;
    // The fill shared by the most patches; the first largest group in fill order wins, and its
    // names are printed only when two or more share it.
    for (const auto& [fill, names] : byFill)
        if (names.size() > shared.size())
            shared = names;
    out << "fills: " << filling << " patches end their phrase on a beat of its own; the most shared fill: " << shared.size()
        << " patches" << (shared.size() > 1 ? " (" + shared.joinIntoString (", ") + ")" : juce::String()) << "\n";

    // Metre: the bars of 3/4 and 6/8 at speed 1.
    int tripleRendered = 0, compoundRendered = 0, downbeats = 0, accents = 0, both = 0;
    for (const auto& p : report.patches)
    {
        tripleRendered += p.tripleBars > 0 ? 1 : 0;
        compoundRendered += p.compoundBars > 0 ? 1 : 0;
        downbeats += p.hitsEveryTripleDownbeat() ? 1 : 0;
        accents += p.accentsEveryCompoundBeat() ? 1 : 0;
        both += p.hitsEveryTripleDownbeat() && p.accentsEveryCompoundBeat() ? 1 : 0;
    }
    // Either metre prints "no" when no patch rendered a bar of it, rather than "0 of 0".
    out << "metre: " << (tripleRendered > 0 ? share (downbeats, tripleRendered) : juce::String ("no"))
        << " patches start every bar of 3/4 on its downbeat, "
        << (compoundRendered > 0 ? share (accents, compoundRendered) : juce::String ("no"))
        << " accent both dotted beats of every bar of 6/8, " << both << " both (at speed 1)\n";

    // Feel and tags.
    int triplets = 0, tripletsOutside = 0, halfTime = 0;
    std::set<juce::String> tags;
    int untagged = 0;
    for (const auto& p : report.patches)
    {
        triplets += p.tripletFeel ? 1 : 0;
        tripletsOutside += p.tripletFeel && ! tagged (p, "arpeggio") ? 1 : 0;
        // Half-time here counts the tag, unlike the half-time word check, which reads the name.
        halfTime += tagged (p, "half-time") ? 1 : 0;
        const auto list = juce::StringArray::fromTokens (p.tags, ",", "");
        untagged += list.isEmpty() ? 1 : 0;
        for (const auto& tag : list)
            tags.insert (tag);
    }
    juce::StringArray tagList;
    for (const auto& tag : tags)
        tagList.add (tag);
    out << "feel: " << triplets << " patches with a triplet or shuffle feel, " << tripletsOutside << " outside the arpeggios, "
        << halfTime << " half-time\n"
        << "tags: " << tagList.size() << " (" << tagList.joinIntoString (", ") << "), " << untagged << " patches without one\n";
    return out;
}

// Quotes every field and doubles its inner quotes, so commas and quotes in names survive: He said
// "hi" becomes "He said ""hi""".
juce::String LibraryReport::csvField (const juce::String& text)
{
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::String LibraryReport::formatCsv (const Report& report)
{
    // One text per line, joined once: appending to one long text copies it over and over.
    juce::StringArray lines;
    // The header order must match the field order written for each row below.
    lines.add (
        "patch,progression,speed,notes,lowest,highest,polyphony,beats,in_scale,in_scale_or_chord,in_chord,"
        "chord_changes,changes_hit,change_tones,change_misses,held_clashes,stray_note_offs,layer_collisions,max_change_leap,"
        "change_leaps,change_leap_sum,lowest_velocity,highest_velocity,bars,phrase_bars,level,deterministic,milliseconds,"
        "line_segments,rising_segments,falling_segments,semitone_clashes,max_figure_leap,onsets,main_onsets,offbeat_onsets,"
        "triplet_onsets,shortest_free_note,median_velocity,rhythm_bars,last_bar_turns,fill,metre,metre_bars,downbeat_bars,"
        "accented_beat_bars,spikes,line_moves,step_moves,onset_runs,gallops,top_velocity_notes,opening,inverted_notes,"
        "inverted_clashes,root_position_notes,root_position_clashes,outside_key_ticks,outside_key_clash_ticks,"
        "outside_key_chord_ticks,outside_key_sounding_ticks,in_key_chord_ticks,in_key_sounding_ticks,note_ticks_under_chords,"
        "beside_bass_ticks,max_voice_leap,longest_note,longest_figure_note,max_overhang,faults,notices");
    for (const auto& row : report.rows)
    {
        const auto& s = row.stats;
        juce::String out;
        // Text fields go through csvField, numbers are written bare, shares carry four decimals,
        // and the metre is written as numerator/denominator.
        out << csvField (row.patch) << "," << csvField (row.progression) << "," << speedText (row.speed) << "," << s.notes << ","
            << s.lowest << "," << s.highest << "," << s.maxPolyphony << "," << s.lengthTicks / 96 << ","
            << juce::String (s.inScale, 4) << "," << juce::String (s.inScaleOrChord, 4) << "," << juce::String (s.inChord, 4)
            << "," << s.chordChanges << "," << s.changesHit << "," << juce::String (s.changeTones, 4) << "," << s.changeMisses
            << "," << s.heldClashes << "," << s.strayNoteOffs << "," << s.layerCollisions << "," << s.maxChangeLeap << ","
            << s.changeLeaps << "," << s.changeLeapSum << "," << s.lowestVelocity << "," << s.highestVelocity << "," << s.bars
            << "," << s.phraseBars << "," << (row.level ? juce::String (*row.level, 2) : juce::String()) << ","
            << (row.deterministic ? "yes" : "no") << "," << juce::String (row.milliseconds, 1) << "," << s.lineSegments << ","
            << s.risingSegments << "," << s.fallingSegments << "," << s.semitoneClashes << "," << s.maxFigureLeap << ","
            << s.onsets << "," << s.mainOnsets << "," << s.offbeatOnsets << "," << s.tripletOnsets << "," << s.shortestFreeNote
            << "," << s.medianVelocity << "," << s.rhythmBars << "," << (s.lastBarTurns ? "yes" : "no") << ","
            << csvField (s.fill) << "," << s.metreNumerator << "/" << s.metreDenominator << "," << s.metreBars << ","
            << s.downbeatBars << "," << s.accentedBeatBars << "," << s.spikes << "," << s.lineMoves << "," << s.stepMoves << ","
            << s.onsetRuns << "," << s.gallops << "," << s.topVelocityNotes << "," << csvField (s.opening) << ","
            << s.invertedNotes << "," << s.invertedClashes << "," << s.rootPositionNotes << "," << s.rootPositionClashes << ","
            << s.outsideKeyTicks << "," << s.outsideKeyClashTicks << "," << s.chordTime.outsideKeyChords << ","
            << s.chordTime.outsideKeySounding << "," << s.chordTime.inKeyChords << "," << s.chordTime.inKeySounding << ","
            << s.chordTime.noteTicks << "," << s.chordTime.besideBass << "," << s.maxVoiceLeap << "," << s.longestNote << ","
            << s.longestFigureNote << "," << s.maxOverhang << "," << csvField (row.faults.joinIntoString ("; ")) << ","
            << csvField (row.notices.joinIntoString ("; "));
        lines.add (out);
    }
    // The file ends with a newline after its last row.
    return lines.joinIntoString ("\n") + "\n";
}
