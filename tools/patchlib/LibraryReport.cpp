#include "LibraryReport.h"

#include "generation/PatchModel.h"

#include <iostream>
#include <set>
#include <tuple>

namespace
{
juce::String percent (double share)
{
    return juce::String (share * 100.0, 1) + "%";
}

juce::String speedText (double speed)
{
    return juce::String (speed);
}

/** A file name part without the characters file systems refuse. */
juce::String fileNamePart (const juce::String& text)
{
    return juce::File::createLegalFileName (text);
}

bool wanted (const juce::String& name, const juce::StringArray& names, bool exact)
{
    if (names.isEmpty())
        return true;
    for (const auto& n : names)
        if (name == n || (! exact && name.contains (n)))
            return true;
    return false;
}
} // namespace

bool LibraryReport::isChordFollowing (const juce::StringArray& tags)
{
    return tags.contains ("bass") || tags.contains ("chords") || tags.contains ("arpeggio");
}

juce::StringArray LibraryReport::faultsOf (const PartStatistics& stats, bool chordFollowing, const Options& options)
{
    juce::StringArray faults;
    if (stats.notes == 0)
        faults.add ("an empty part");
    if (! stats.notesInRange)
        faults.add ("a note outside 0 ... 127");
    if (stats.notes > 0 && stats.inScaleOrChord < options.minimumInScaleOrChord)
        faults.add (percent (stats.inScaleOrChord) + " of the notes in the scale or the chord");
    if (chordFollowing && stats.changeMisses > 0)
        faults.add ("no chord tone at " + juce::String (stats.changeMisses) + " chord change(s), first at tick "
                    + juce::String (stats.firstChangeMiss));
    return faults;
}

LibraryReport::Report LibraryReport::run (LibraryRender& renderer, const std::vector<ProgressionFile>& progressions,
                                          const Options& options, const std::function<void (const RenderRow&)>& progress)
{
    Report report;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    auto selectPatches = [&renderer, &options]
    {
        juce::Array<PatchModel*> selected;
        for (auto* patch : renderer.getPatches())
            if (wanted (patch->getName(), options.patchNames, options.exactNames))
                selected.add (patch);
        return selected;
    };
    auto patches = selectPatches();
    if (patches.isEmpty())
    {
        report.faults.add ("no patch to render");
        return report;
    }

    std::map<juce::String, size_t> summaryOf;
    for (auto* patch : patches)
    {
        PatchSummary summary;
        summary.name = patch->getName();
        summary.tags = patch->getTags().joinIntoString (",");
        summary.sound = patch->getSoundName();
        summary.chordFollowing = isChordFollowing (patch->getTags());
        summaryOf[summary.name] = report.patches.size();
        report.patches.push_back (summary);
    }

    if (options.midiFolder != juce::File())
        options.midiFolder.createDirectory();

    // First pass: every render, in library order. The rows of one patch follow the progressions and
    // speeds; rowOf finds a row by patch, progression and speed.
    std::map<std::tuple<juce::String, size_t, size_t>, size_t> rowOf;
    std::vector<juce::int64> hashes;
    for (size_t p = 0; p < progressions.size(); ++p)
    {
        const auto& progression = progressions[p];
        renderer.setProgression (progression);
        for (size_t s = 0; s < options.speeds.size(); ++s)
        {
            const auto speed = options.speeds[s];
            renderer.setSpeed (speed);
            for (auto* patch : patches)
            {
                const auto t0 = juce::Time::getMillisecondCounterHiRes();
                const auto part = renderer.render (*patch);
                const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - t0;

                RenderRow row;
                row.patch = patch->getName();
                row.progression = progression.name;
                row.speed = speed;
                row.milliseconds = milliseconds;
                row.stats = analysePart (part, progression.progression);
                row.faults = faultsOf (row.stats, report.patches[summaryOf[row.patch]].chordFollowing, options);

                if (options.midiFolder != juce::File())
                {
                    auto out = options.midiFolder.getChildFile (
                        fileNamePart (patch->getName() + " - " + progression.name + " - " + speedText (speed) + ".mid"));
                    out.deleteFile();
                    juce::FileOutputStream stream (out);
                    part.file.writeTo (stream, 1);
                }
                if (options.printNotes)
                    std::cout << "--- " << patch->getName() << " / " << progression.name << " / speed " << speedText (speed)
                              << " / " << part.lengthTicks / 96 << " beats\n"
                              << describePart (part);
                rowOf[{ row.patch, p, s }] = report.rows.size();
                report.rows.push_back (row);
                hashes.push_back (noteListOf (part.file).hashCode64());
            }
        }
    }

    // Second pass: the library loaded afresh (new patch models, whose scripts run again) and every
    // render again in reverse order, so that neither a script nor state left behind by another
    // render can change a part unnoticed.
    if (options.checkDeterminism)
    {
        renderer.reloadLibrary();
        patches = selectPatches();
        for (size_t p = progressions.size(); p-- > 0;)
        {
            renderer.setProgression (progressions[p]);
            for (size_t s = options.speeds.size(); s-- > 0;)
            {
                renderer.setSpeed (options.speeds[s]);
                for (int i = patches.size(); --i >= 0;)
                {
                    const auto found = rowOf.find ({ patches[i]->getName(), p, s });
                    if (found == rowOf.end())
                        continue;
                    if (noteListOf (renderer.render (*patches[i]).file).hashCode64() != hashes[found->second])
                    {
                        auto& row = report.rows[found->second];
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
        const int beats = st.lengthTicks / 96;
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
        for (const auto& fault : row.faults)
            report.faults.add (row.patch + " / " + row.progression + " / speed " + speedText (row.speed) + ": " + fault);
        fingerprints[row.patch].push_back (hashes[r]);
        if (progress)
            progress (row);
    }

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
            summary.duplicates.removeString (name);
        }
        report.faults.add ("the same parts in every render: " + names.joinIntoString (", "));
    }

    report.milliseconds = juce::Time::getMillisecondCounterHiRes() - started;
    return report;
}
juce::String LibraryReport::describePart (const RenderedPart& part)
{
    auto position = [] (int tick)
    {
        return juce::String (tick / 384 + 1) + "." + juce::String (tick % 384 / 96 + 1) + "." + juce::String (tick % 96 / 24 + 1)
               + (tick % 24 != 0 ? "+" + juce::String (tick % 24) : juce::String());
    };
    auto name = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); };

    // Events by tick: chords first, then note starts.
    std::map<int, juce::StringArray> notes;
    std::map<int, std::set<int>> velocities;
    std::map<int, std::set<int>> chordNotes;
    for (auto* event : part.chords)
        if (event->message.isNoteOn())
            chordNotes[(int)event->message.getTimeStamp()].insert (event->message.getNoteNumber());
    forEachNote (part.file,
                 [&] (const juce::MidiMessage& noteOn, int start, int end)
                 {
                     notes[start].add (name (noteOn.getNoteNumber()) + ":" + juce::String (end - start));
                     velocities[start].insert (noteOn.getVelocity());
                 });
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
            out << "   " << position (tick).paddedRight (' ', 9) << n->second.joinIntoString (" ") << "  v"
                << v.joinIntoString ("/") << "\n";
        }
    }
    return out;
}

juce::String LibraryReport::formatTable (const Report& report)
{
    juce::String out;
    const int nameWidth = 34;
    out << juce::String ("patch").paddedRight (' ', nameWidth) << juce::String ("tags").paddedRight (' ', 18)
        << "renders notes      pitch    poly beats  in-scale  in-chord  scale|chord  change-tones  misses  ms/render  faults\n";
    for (const auto& p : report.patches)
    {
        out << p.name.paddedRight (' ', nameWidth) << (p.tags + (p.chordFollowing ? " *" : "")).paddedRight (' ', 18)
            << juce::String (p.renders).paddedRight (' ', 8)
            << (juce::String (p.minNotes) + "-" + juce::String (p.maxNotes)).paddedRight (' ', 11)
            << (juce::String (p.lowest) + "-" + juce::String (p.highest)).paddedRight (' ', 9)
            << juce::String (p.maxPolyphony).paddedRight (' ', 5)
            << (juce::String (p.minBeats) + (p.maxBeats != p.minBeats ? "-" + juce::String (p.maxBeats) : juce::String()))
                   .paddedRight (' ', 7)
            << percent (p.minInScale).paddedRight (' ', 10) << percent (p.minInChord).paddedRight (' ', 10)
            << percent (p.minInScaleOrChord).paddedRight (' ', 13) << percent (p.minChangeTones).paddedRight (' ', 14)
            << juce::String (p.changeMisses).paddedRight (' ', 8)
            << juce::String (p.renders > 0 ? p.milliseconds / p.renders : 0.0, 1).paddedRight (' ', 11) << juce::String (p.faults)
            << (p.duplicates.isEmpty() ? "" : "  same as " + p.duplicates.joinIntoString (", ")) << "\n";
    }
    out << "(notes: fewest-most per render; pitch: lowest-highest; beats: length of the part; in-scale, in-chord (the chord "
           "sounding at the note's start), scale|chord, change-tones (chord notes among the first notes after a chord change): "
           "the lowest share of any render; misses: chord changes started off the chord, all renders; * follows the chords)\n\n";

    // A summary per tag (untagged parts under "-").
    std::map<juce::String, std::vector<const PatchSummary*>> byTag;
    for (const auto& p : report.patches)
    {
        const auto tags = juce::StringArray::fromTokens (p.tags, ",", "");
        if (tags.isEmpty())
            byTag["-"].push_back (&p);
        for (const auto& tag : tags)
            byTag[tag].push_back (&p);
    }
    out << juce::String ("tag").paddedRight (' ', 12)
        << "patches  pitch    min in-scale  min scale|chord  min change-tones  misses  faults\n";
    for (const auto& [tag, members] : byTag)
    {
        int lowest = 127, highest = 0, misses = 0, faults = 0;
        double inScale = 1.0, inScaleOrChord = 1.0, changeTones = 1.0;
        for (const auto* p : members)
        {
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
            << percent (changeTones).paddedRight (' ', 18) << juce::String (misses).paddedRight (' ', 8) << juce::String (faults)
            << "\n";
    }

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
        << juce::String (report.milliseconds / 1000.0, 1) << " s\n";
    return out;
}

juce::String LibraryReport::csvField (const juce::String& text)
{
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::String LibraryReport::formatCsv (const Report& report)
{
    juce::String out;
    out << "patch,progression,speed,notes,lowest,highest,polyphony,beats,in_scale,in_scale_or_chord,in_chord,"
           "chord_changes,changes_hit,change_tones,change_misses,held_clashes,deterministic,milliseconds,faults\n";
    for (const auto& row : report.rows)
    {
        const auto& s = row.stats;
        out << csvField (row.patch) << "," << csvField (row.progression) << "," << speedText (row.speed) << "," << s.notes << ","
            << s.lowest << "," << s.highest << "," << s.maxPolyphony << "," << s.lengthTicks / 96 << ","
            << juce::String (s.inScale, 4) << "," << juce::String (s.inScaleOrChord, 4) << "," << juce::String (s.inChord, 4)
            << "," << s.chordChanges << "," << s.changesHit << "," << juce::String (s.changeTones, 4) << "," << s.changeMisses
            << "," << s.heldClashes << "," << (row.deterministic ? "yes" : "no") << "," << juce::String (row.milliseconds, 1)
            << "," << csvField (row.faults.joinIntoString ("; ")) << "\n";
    }
    return out;
}
