/*
 * Renders library patches to MIDI against chord progressions. loadProgressionFiles picks the .cps
 * files, and LibraryRender loads a library into the model's generator. setProgression must come
 * before any render, since renderOver asserts a progression and reads its metre. Each render first
 * copies the generator's inputs onto every page, then generates the patch and measures its length.
 * renderHeldChords and renderOverTonicChord re-render a patch over chord input built from an
 * earlier part's chords, and noteListOf prints notes as text that sorts by start tick.
 */
#include "LibraryRender.h"
#include "PageRenderer.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"

#include <vector>

// The files are sorted by name so the order does not depend on the file system. With no names
// every file is taken; otherwise a file is taken when its name contains any wanted name, so
// "blues" takes both "blues1" and "slowblues". A wanted name that matches no file fails the call,
// as does any progression that fails to load, and files loaded before the failure stay in the
// vector.
juce::Result loadProgressionFiles (const juce::File& folder, const juce::StringArray& names, std::vector<ProgressionFile>& files)
{
    auto found = folder.findChildFiles (juce::File::findFiles, false, "*.cps");
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });
    juce::StringArray unmatched (names);
    for (const auto& file : found)
    {
        const auto name = file.getFileNameWithoutExtension();
        bool wanted = names.isEmpty();
        for (const auto& wantedName : names)
            if (name.contains (wantedName))
            {
                wanted = true;
                unmatched.removeString (wantedName);
            }
        if (! wanted)
            continue;
        ProgressionFile entry;
        entry.name = name;
        entry.cpsText = file.loadFileAsString();
        if (auto result = loadProgression (file, entry.progression); result.failed())
            return result;
        files.push_back (entry);
    }
    if (! unmatched.isEmpty())
        return juce::Result::fail ("no progression named like \"" + unmatched[0] + "\" in " + folder.getFullPathName());
    if (files.empty())
        return juce::Result::fail ("no progressions in " + folder.getFullPathName());
    return juce::Result::ok();
}

namespace
{
/** One chord of a rendered part's run: where it sounds and its notes with their velocities. */
struct RunChord
{
    // Ticks; end is the latest note-off among the notes that start at start.
    int start = 0, end = 0;
    std::vector<std::pair<int, juce::uint8>> notes; // note, velocity
};

/** The run's chords one by one, as the part was played against them. */
std::vector<RunChord> runChordsOf (const RenderedPart& part)
{
    // Note-ons with the same timestamp are grouped only while they follow each other, which relies
    // on the part's chord sequence being sorted. A note without a matched note-off leaves end
    // unchanged.
    std::vector<RunChord> run;
    for (auto* event : part.chords)
    {
        const auto& m = event->message;
        if (! m.isNoteOn())
            continue;
        const int start = (int)m.getTimeStamp();
        if (run.empty() || run.back().start != start)
            run.push_back ({ start, start, {} });
        run.back().notes.emplace_back (m.getNoteNumber(), m.getVelocity());
        if (event->noteOffObject != nullptr)
            run.back().end = juce::jmax (run.back().end, (int)event->noteOffObject->message.getTimeStamp());
    }
    return run;
}

/** The chords of a run as a MIDI file of one track, as the generator takes its chord input. */
juce::MidiFile chordFileOf (const juce::MidiMessageSequence& chords, int ticksPerQuarter)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (chords);
    return file;
}
} // namespace

// Generation through this renderer does not notify the generator's listeners.
LibraryRender::LibraryRender (PluginModel& m)
    : model (m),
      generator (m.getGeneratorModel())
{
    generator.notifyListeners = false;
}

// Uses the same load steps as the lint, so tags and sounds come from names in both.
void LibraryRender::loadLibrary (const juce::String& text)
{
    libraryText = text;
    generator.loadPatchLibraryFromText (text);
    generator.applyAutomaticTagsFromNames();
    generator.applyAutomaticSoundsFromNames();
}

juce::Array<PatchModel*> LibraryRender::getPatches() const
{
    return generator.getPatches();
}

void LibraryRender::setProgression (const ProgressionFile& file)
{
    // Keeps only a pointer, so the file must outlive its use in later renders.
    progression = &file;
    // As choosing a progression does: chords, scale, and the hash the scripts and the note engine read.
    generator.getChordProgressionModel().setFromCpsText (file.cpsText, true);
}

void LibraryRender::setSpeed (double speed)
{
    generator.setSpeedModificator (speed);
}

RenderedPart LibraryRender::render (PatchModel& patch)
{
    auto& chords = generator.getChordProgressionModel();
    return renderOver (patch, chords.getCurrentSequence(), chords.getCurrentNotes());
}

// For each chord change k ≥ 1, the notes of chord k are replaced by those of chord k−1 while the
// timing stays the same, and the patch is rendered over that. Only notes starting in [start of k,
// start of k+1), or up to the part's end, are kept, keyed by start tick. For example, with chords
// at 0, 96 and 192, change 1 keeps the notes in [96, 192).
HeldChordNotes LibraryRender::renderHeldChords (PatchModel& patch, const RenderedPart& part)
{
    const auto run = runChordsOf (part);
    const auto ticksPerQuarter = generator.getChordProgressionModel().getCurrentSequence().getTimeFormat();

    HeldChordNotes held;
    for (size_t change = 1; change < run.size(); ++change)
    {
        juce::MidiMessageSequence chords;
        for (size_t i = 0; i < run.size(); ++i)
            for (const auto& [note, velocity] : run[i == change ? change - 1 : i].notes)
            {
                chords.addEvent (juce::MidiMessage::noteOn (1, note, velocity).withTimeStamp (run[i].start));
                chords.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (run[i].end));
            }
        // Sorting and pairing the note-ons with their note-offs gives the sequence the form the
        // generator takes as chord notes.
        chords.sort();
        chords.updateMatchedPairs();
        const auto rendered = renderOver (patch, chordFileOf (chords, ticksPerQuarter), chords);
        const int from = run[change].start, to = change + 1 < run.size() ? run[change + 1].start : part.lengthTicks;
        forEachNote (rendered.file,
                     [&] (const juce::MidiMessage& noteOn, int start, int)
                     {
                         if (start >= from && start < to)
                             held[start].push_back (noteOn.getNoteNumber());
                     });
    }
    return held;
}

RenderedPart LibraryRender::renderOverTonicChord (PatchModel& patch, const RenderedPart& part)
{
    jassert (progression != nullptr);
    const auto run = runChordsOf (part);
    // A part without chords gives an empty part.
    if (run.empty())
        return {};

    // The key's tonic triad (its third and fifth as the scale has them), its root near the run's
    // mean bass note.
    const auto& p = progression->progression;
    const auto scale = p.scalePitchClasses();
    // Brings even a negative scale root into 0..11.
    const int root = ((p.scaleRoot % 12) + 12) % 12;
    int bassSum = 0;
    for (const auto& chord : run)
    {
        int bass = 127;
        for (const auto& [note, velocity] : chord.notes)
            bass = juce::jmin (bass, note);
        bassSum += bass;
    }
    const int meanBass = bassSum / (int)run.size();
    // low is the highest note at or below the mean bass with the root's pitch class, raised an
    // octave when it lies more than 6 semitones below. With root 0: a mean of 50 gives 48; a mean
    // of 55 gives low 48, and since 7 > 6 the bass is 60.
    const int low = meanBass - ((meanBass - root) % 12 + 12) % 12;
    const int bass = meanBass - low > 6 ? low + 12 : low;
    juce::Array<int> triad{ bass };
    // The third is 4 if the scale has it, else 3; the fifth is 7, else 6, else 8. An interval the
    // scale lacks is left out, so the triad can have fewer notes.
    for (const auto& choices : { std::vector<int>{ 4, 3 }, std::vector<int>{ 7, 6, 8 } })
        for (const int interval : choices)
            if (scale.contains ((root + interval) % 12))
            {
                triad.add (bass + interval);
                break;
            }

    juce::MidiMessageSequence chords;
    for (const auto& chord : run)
        for (const int note : triad)
        {
            // Every triad note takes the velocity of the chord's first note; run chords always
            // hold at least one note.
            const auto velocity = chord.notes.front().second;
            chords.addEvent (juce::MidiMessage::noteOn (1, note, velocity).withTimeStamp (chord.start));
            chords.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (chord.end));
        }
    chords.sort();
    chords.updateMatchedPairs();
    const auto ticksPerQuarter = generator.getChordProgressionModel().getCurrentSequence().getTimeFormat();
    return renderOver (patch, chordFileOf (chords, ticksPerQuarter), chords);
}

RenderedPart LibraryRender::renderOver (PatchModel& patch, const juce::MidiFile& chordFile,
                                        const juce::MidiMessageSequence& chordNotes)
{
    jassert (progression != nullptr);

    // What a generation pass does before each patch: the generator's settings onto every page.
    const auto inputs = generator.captureInputs();
    {
        // The pages are changed in loading state, which is restored afterwards; the input
        // transformer is cleared first.
        const int previousLoading = model.setLoading (1);
        model.getInputTransformer()->setFromText ({});
        for (int index = 0; index < PluginModel::numPages; ++index)
        {
            auto* page = model.getPage (index);
            if (page == nullptr)
                continue;
            page->setOctShift (inputs.octaveShift);
            page->setSwing (inputs.swing);
            // Triggered patterns are released only when the swing type really changes.
            if (page->getSwingType() != inputs.swingType)
            {
                page->setSwingType (inputs.swingType);
                model.releaseAllTriggeredPatterns();
            }
            page->setSpeedModificator (inputs.speedModificator);
            page->getScaleModel()->setRootNote (inputs.scaleRoot);
            page->getScaleModel()->updateText();
            page->getScaleModel()->setScaleNumber (inputs.scaleNumber);
        }
        model.setLoading (previousLoading);
    }

    generator.generatePatch (patch, chordFile, chordNotes);

    RenderedPart part;
    part.file = patch.getMidiFile();
    part.speed = inputs.speedModificator;
    // The run ends one tick after the centred pitch wheel that closes every render.
    int length = 0, endTime = 0;
    for (int t = 0; t < part.file.getNumTracks(); ++t)
        for (auto* event : *part.file.getTrack (t))
        {
            endTime = juce::jmax (endTime, (int)event->message.getTimeStamp() + 1);
            if (event->message.isPitchWheel() && event->message.getPitchWheelValue() == 8192)
                length = juce::jmax (length, (int)event->message.getTimeStamp() + 1);
        }
    part.lengthTicks = length > 0 ? length : endTime;

    // The chords the run was played against: the progression's whole bars, repeated.
    const auto& p = progression->progression;
    // A bar in ticks: 4/4 gives 4·4·24·1 = 384, and 6/8 gives 6·8·24·0.25 = 288.
    const double ratio = 4.0 / p.denominator;
    const int bar = juce::jmax (1, (int)(p.numerator * p.denominator * 24 * ratio * ratio));
    const int last = juce::jmax ((int)chordFile.getLastTimestamp() - 1, 0);
    // The period is the chord file's last tick rounded up to whole bars: with a bar of 384 and a
    // last timestamp of 1536, last = 1535 and the period is 1536. The chords are laid down at each
    // period until lengthTicks is covered, at least once.
    const int period = bar + last - last % bar;
    for (int offset = 0; offset < juce::jmax (part.lengthTicks, 1); offset += period)
        part.chords.addSequence (p.chords, offset);
    part.chords.sort();
    part.chords.updateMatchedPairs();
    return part;
}

// Each note becomes "start note end velocity channel", with the start zero-padded to 8 digits so
// that a plain text sort orders the lines by start tick. The lines are joined with LF and no final
// line end.
juce::String noteListOf (const juce::MidiFile& file)
{
    juce::StringArray lines;
    forEachNote (file,
                 [&] (const juce::MidiMessage& noteOn, int start, int end)
                 {
                     lines.add (juce::String (start).paddedLeft ('0', 8) + " " + juce::String (noteOn.getNoteNumber()) + " "
                                + juce::String (end) + " " + juce::String (noteOn.getVelocity()) + " "
                                + juce::String (noteOn.getChannel()));
                 });
    lines.sort (false);
    return lines.joinIntoString ("\n");
}
