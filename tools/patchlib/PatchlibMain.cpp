// patchlib: the authoring tool of the patch library. Runs headless on the plug-in's own models.
#include "LibraryBuilder.h"
#include "LibraryLint.h"
#include "LibraryReport.h"
#include "PageDescription.h"
#include "PageRenderer.h"
#include "ToolHome.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "generation/PatchPageScript.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

namespace
{
// The help text that main prints for "help", for --help anywhere among the arguments, with no
// arguments at all, and after an unknown command.
const char* const usageText =
    R"(usage: patchlib COMMAND [options]

  page-encode FILE.page [--as-define]
      Prints the "lyp1" container text of a page description; with --as-define as the library's
      line "DEFINE {NAME}: ..." (NAME from the file name).
  page-decode [FILE] [--define NAME]
      Prints the description of the page container text in FILE (standard input without FILE);
      with --define the page of that DEFINE line of a library text.
  page-render FILE.page... [--progression FILE.cps]... [--speed S,S,...] [--octave N]
              [--velocity V] [--collection NAME] [--midi-out FOLDER] [--print-notes]
      Plays page descriptions over chord progressions (all factory progressions by default) through
      the page engine as patch rendering does, and prints statistics per render. With --collection
      each entry of that collection replaces the page's first active pattern in turn.
  build [--check] [--output FILE]
      Assembles resources/text/extraDataCorvalis.txt from resources/patches, and the container
      text of every built-in page (resources/patches/builtin/NAME.page) as
      resources/text/NAMEPageCorvalis.txt; with --check only compares and fails when a text
      differs from what the sources give. --output writes the library text alone to FILE.
  lint [--library FILE]
      Loads the library with the plug-in's own loader and reports what breaks patches silently
      (rules in tools/patchlib/LibraryLint.h); fails on any finding.
  list [--library FILE] [--csv FILE] [--names]
      Name, tags, preview sound, gain, input type, velocity and pitch of every patch (also as CSV
      into FILE); with --names only the names, one a line.
  render [--library FILE] [--progression NAME|FILE.cps|FOLDER]... [--speed S,S,...] [--patch NAME]...
         [--first N] [--midi-out FOLDER] [--table FILE] [--csv FILE] [--print-notes] [--once]
         [--quiet] [--verbose] [--report-only RULE,RULE...] [--strict] [--no-level]
      Renders every patch (or those whose names contain a --patch text, or the first N) through the
      generator over the factory progressions (or those whose names contain a --progression text,
      and the ".cps" files and folders of them that --progression names) at the speeds (0.5,1,2), renders everything a second time in reverse order with the
      library loaded afresh (not with --once), and prints a statistics table per patch and tag
      (--table and --csv write it, the CSV one line per render). Fails on an empty part, a note
      outside 0..127, another part when rendered again, fewer than 95% of the notes in the scale or
      in the sounding chord, a chord-following part (tag bass, chords or arpeggio) whose first
      notes after a chord change are not all chord notes, a part below E1 or above C8 (28..108), a
      sub bass ("sub" in its name or tags) outside E1 ... D#2 (28..39), or two patches with the
      same parts in every render; and by the rules that --report-only can make notices instead (--strict:
      none, as without --report-only):
        layers   a stray note-off, or a note started on a note of the same pitch still sounding
        leaps    a voice-led part (arpeggio, keys, melody, pad; not bass lines, drones, chords)
                 leaping more than a fifth at a change, voice by voice (a melody: more than a minor
                 sixth; a wide arpeggio, spanning two octaves: more than an octave); each note after the change is measured against
                 what the part plays at that tick when the patch is rendered again with the chord
                 before the change held on, so the figure's own leaps do not count
        similar  two patches whose (onset tick, pitch class) sets in one render (one progression
                 at one speed) have a Jaccard similarity above 0.9
        flat     more than a quarter of the patches play one velocity throughout
        names    a number in front of a name
        level    the preview levels of the patches over the demo progression ("4 bars Minor trance
                 euphoric 01") at speed 1 spreading over more than 6 dB: each part played through
                 the preview sound (the factory's SoundFont, the high-pass, the patch's gain) and
                 measured as RMS in dBFS (--no-level: not measured)
        direction  a patch named up, rising, climbing or ascending (down, falling, descending,
                 cascading; not both) whose line (the top note of each onset) runs that way in
                 fewer than 95% of the chords in which it moves twice or more, over all its renders
        clashes  a melody or keys part (not a bass line or a drone) with more than 3% of its notes,
                 over all its renders, a semitone from a tone of the chord they start on
        figure-leaps  a part of one voice leaping more than 19 semitones between two consecutive
                 onsets, anywhere in its figure (24 for a name with spread, octave or wide)
        words    what the words of a name promise: "ghost" notes at most 60% of the loudest note,
                 "offbeat" at least half of the onsets louder than ghost notes on the offbeat
                 eighth, "held" or "long" no note shorter than a quarter that ends on its own (not at
                 a chord change), "accent", "accents" or "accented" the loudest notes 20 or more
                 velocity steps above the middle velocity, "stepwise" at least 70% of the line's
                 moves inside the chords by step (one or two semitones), "gallop" or "galloping"
                 at least a third of the runs of four onsets galloping (a gap and two of half its
                 length, or two and one of twice theirs), "half-time" beats 2 and 4 at least 10
                 velocity steps softer than beats 1 and 3 where it plays both (over 4/4), on
                 average over all renders; "waltz" (or the tag 3/4) every bar of 3/4 starting on
                 its downbeat, "six-eight" (or the tag 6/8) both dotted beats of every bar of 6/8
                 louder than the rest of the bar (at speed 1)
        spikes   a single note of a part of one voice leaping more than an octave and straight
                 back more than an octave, the next onset at most an eighth later
        register a melody (tagged melody, not a bass line) reaching C7
        dynamics more than half of a melody's notes, over all its renders, at the top velocity 127,
                 where the step velocities are lost
        openings more than 8 patches opening with the same bar (onsets and velocities) in one
                 render
        inversions  a part whose notes rub against the chord they start on (none of
                 its tones, a semitone from one) over inverted chords (another tone than the root in
                 the bass) in a share more than 3% above their share over chords in root position,
                 over all its renders (48 notes or more over inverted chords)
        drones   a drone (tag or name) whose notes rub against chords with a tone outside the
                 scale for more than 2% of the time it sounds over them, over all its renders;
                 or, over all its renders at one speed, that sounds during a share of the time of
                 chords with a tone outside the scale less than 90% of the share of the time of
                 chords in the scale in which it sounds, or lies a semitone from the chord's bass
                 (none of the chord's tones) for more than 1% of the time its notes sound; or
                 with a voice leaping more than 5 semitones, octaves aside, in one render (a voice:
                 the line of one of the pitches it plays over the key's tonic chord, each note in
                 the voice of the pitch played there at its start); or sounding more notes at once
                 than that render does at the same tick, in one render (a note sounding on beyond
                 its step)
      The table shows per patch the largest and mean leap at chord changes, the velocity range,
      the phrase length (bars after which the part repeats), the rhythm's period and whether its
      last bar turns, the share of chords run the named way, the clashes, the largest leap inside
      the figure, a triplet or shuffle feel, the nearest other patch and the preview level; per tag
      the largest leap, the share of flat-velocity patches, the phrase lengths and rhythm periods;
      and the library's figures (direction, clashes, leaps, the drones' time under chords from outside
      the key and in it, a semitone from the bass, their voices' largest leap, their longest note
      against their figure's and their layer faults, speed by speed,
      name words, rhythm of the melodies and arpeggios, the most shared fill, the feel, the tags, the
      spikes, the melodies' register, the notes at the top velocity, the most shared first bar).

  --library FILE  the library text (default: resources/text/extraDataCorvalis.txt of the tree)

  --project DIR   the source tree (default: the one patchlib was built from)
)";

// Flushes standard output first, so that rows already printed appear before the error on standard
// error when both go to one terminal. Returns 1 so that a command can end with "return fail
// (...)"; writeOrCheck calls it only to report and returns its own false.
int fail (const juce::String& text)
{
    std::cout.flush();
    std::cerr << "patchlib: " << text << "\n";
    return 1;
}

// The parsed command line: bare words, value options that keep only their last value, flags, and
// the two options that may be repeated.
struct Arguments
{
    juce::StringArray positional;
    juce::StringPairArray options;
    juce::StringArray flags;
    std::map<juce::String, juce::StringArray> repeated; // "--progression" and "--patch" values, in order

    // Parses the arguments in a single pass. A word not starting with "--" is positional, and a
    // "--name" missing from valueOptions becomes a flag, even an unknown one. A value option takes
    // the next argument as its value, whatever that argument is. For example, ["a.page",
    // "--speed", "0.5,1", "--print-notes"] gives positional a.page, option speed = "0.5,1" and
    // flag print-notes.
    static std::optional<Arguments> parse (const juce::StringArray& args, const juce::StringArray& valueOptions,
                                           juce::String& error)
    {
        Arguments result;
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            if (! arg.startsWith ("--"))
            {
                result.positional.add (arg);
                continue;
            }
            const auto name = arg.substring (2);
            if (! valueOptions.contains (name))
            {
                result.flags.add (name);
                continue;
            }
            // A value option given as the last argument has nothing to take. The whole parse then
            // fails, with an empty optional and the error text set.
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return {};
            }
            // --progression and --patch collect every value in the order given. For any other
            // value option, set replaces the earlier value, so the last one given wins.
            if (name == "progression" || name == "patch")
                result.repeated[name].add (args[++i]);
            else
                result.options.set (name, args[++i]);
        }
        return result;
    }

    // Flags are matched by their name without the leading "--", as "check" or "as-define".
    bool has (const juce::String& flag) const { return flags.contains (flag); }
    // Returns an empty array when the option was never given, so callers can loop over the result
    // without checking first.
    juce::StringArray all (const juce::String& name) const
    {
        const auto found = repeated.find (name);
        return found != repeated.end() ? found->second : juce::StringArray();
    }
    // Returns the fallback when the option is absent. A value given as an empty string is still
    // returned as it is.
    juce::String get (const juce::String& name, const juce::String& fallback = {}) const
    {
        return options.containsKey (name) ? options[name] : fallback;
    }
};

// The source tree: --project DIR, or else CORVALIS_SOURCE_DIR, the tree patchlib was built from.
// Every default path below hangs off this folder.
juce::File projectFolder (const Arguments& args)
{
    return juce::File (args.get ("project", CORVALIS_SOURCE_DIR));
}

// The committed library text within the source tree. It is also the anchor beside which build
// writes the built-in page texts.
juce::File libraryFile (const Arguments& args)
{
    return projectFolder (args).getChildFile ("resources/text/extraDataCorvalis.txt");
}

// Encodes a single description file. Its path is taken relative to the working directory, since
// getChildFile keeps an absolute path as it is.
int pageEncode (PluginModel& model, const Arguments& args)
{
    if (args.positional.size() != 1)
        return fail ("page-encode takes one description file");
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (args.positional[0]));
    if (! file.existsAsFile())
        return fail ("no file " + file.getFullPathName());

    juce::String container;
    // An encoding error is reported with the file name in front, so the message shows which
    // description failed.
    if (auto result = PageDescription::encode (model, file.loadFileAsString(), container); result.failed())
        return fail (file.getFileName() + ": " + result.getErrorMessage());
    // With --as-define the container is printed as a library line named after the file. For
    // example, Pulse.page gives "DEFINE {Pulse}: " followed by the container.
    if (args.has ("as-define"))
        std::cout << "DEFINE {" << file.getFileNameWithoutExtension() << "}: ";
    std::cout << container << "\n";
    return 0;
}

// Reads the container text from FILE, or line by line from standard input. Each input line gets
// its "\n" back, so the text always ends with a newline.
int pageDecode (PluginModel& model, const Arguments& args)
{
    juce::String text;
    if (args.positional.isEmpty())
    {
        std::string all, line;
        while (std::getline (std::cin, line))
            all += line + "\n";
        text = juce::String::fromUTF8 (all.c_str());
    }
    else
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (args.positional[0]));
        if (! file.existsAsFile())
            return fail ("no file " + file.getFullPathName());
        text = file.loadFileAsString();
    }

    // With --define NAME, only one library line is decoded. Every line is searched and none stops
    // the loop, so the last line whose trimmed text starts with the prefix wins. The line kept is
    // the untrimmed one.
    if (args.options.containsKey ("define"))
    {
        // For example, --define Pad gives the prefix "DEFINE {Pad}:". The match is exact and
        // case-sensitive.
        const auto prefix = "DEFINE {" + args.get ("define") + "}:";
        juce::String found;
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.trim().startsWith (prefix))
                found = line;
        // When no line has the prefix, the command fails before anything is decoded.
        if (found.isEmpty())
            return fail ("no line " + prefix);
        text = found;
    }

    juce::String description;
    if (auto result = PageDescription::decode (model, text, description); result.failed())
        return fail (result.getErrorMessage());
    std::cout << description;
    return 0;
}

/** Writes or checks one generated text; false on a fault (reported). */
bool writeOrCheck (const juce::File& target, const juce::String& text, bool check)
{
    // In check mode nothing is written. The target fails when firstDifferentLine reports a line or
    // when the two texts are not equal. A missing target loads as empty text, so it fails unless
    // the built text is empty too.
    if (check)
    {
        const auto committed = target.loadFileAsString();
        if (const int line = LibraryBuilder::firstDifferentLine (committed, text); line != 0 || committed != text)
        {
            fail (target.getFullPathName() + " differs from its sources (first at line " + juce::String (line)
                  + "); run \"patchlib build\"");
            return false;
        }
        std::cout << target.getFileName() << " agrees with its sources\n";
        return true;
    }
    // An unchanged target is not rewritten, so its modification time stays as it was.
    if (target.loadFileAsString() == text)
    {
        std::cout << target.getFileName() << " is up to date\n";
        return true;
    }
    // The text is written as plain 8-bit text with no byte-order mark and with "\n" line endings,
    // the same form that the equality check above compares against.
    if (! target.replaceWithText (text, false, false, "\n"))
    {
        fail ("cannot write " + target.getFullPathName());
        return false;
    }
    std::cout << "wrote " << target.getFullPathName() << "\n";
    return true;
}

// Builds the library text and every built-in page before anything is written. An error in either
// step therefore leaves all target files as they were.
int buildLibrary (PluginModel& model, const Arguments& args)
{
    const auto sources = projectFolder (args).getChildFile ("resources/patches");
    juce::String text;
    if (auto result = LibraryBuilder::build (model, sources, text); result.failed())
        return fail (result.getErrorMessage());
    LibraryBuilder::BuiltInPages pages;
    if (auto result = LibraryBuilder::buildBuiltInPages (model, sources, pages); result.failed())
        return fail (result.getErrorMessage());

    const bool check = args.has ("check");
    // --output is resolved against the working directory. Without it the library goes to its place
    // in the source tree.
    const auto target = args.options.containsKey ("output")
                            ? juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("output"))
                            : libraryFile (args);
    // With --check this only compares. Otherwise it writes the library text, or skips the write
    // when the text is already current.
    bool ok = writeOrCheck (target, text, check);
    // The built-in pages go beside the library (not with --output, which names the library alone).
    if (! args.options.containsKey ("output"))
        for (const auto& [name, container] : pages)
            ok = writeOrCheck (libraryFile (args).getSiblingFile (LibraryBuilder::builtInPageFileName (name)), container, check)
                 && ok;
    return ok ? 0 : 1;
}

/** The notes of a part, one chord per start tick: "tick:note/length,note/length ...". */
juce::String describeNotes (const RenderedPart& part)
{
    // A std::map keeps the start ticks sorted, and notes that share a tick are listed in the order
    // forEachNote reports them. For example, a chord of 60 and 64 held 480 ticks at tick 0 prints
    // as "    0: 60/480 64/480".
    std::map<int, juce::StringArray> byStart;
    forEachNote (part.file, [&] (const juce::MidiMessage& noteOn, int start, int end)
                 { byStart[start].add (juce::String (noteOn.getNoteNumber()) + "/" + juce::String (end - start)); });
    juce::String text;
    for (const auto& [start, notes] : byStart)
        text << "    " << start << ": " << notes.joinIntoString (" ") << "\n";
    return text;
}

// A share from 0 to 1 as a percentage with one decimal, so 0.953 prints as "95.3%".
juce::String percent (double share)
{
    return juce::String (share * 100.0, 1) + "%";
}

// page-render command. Each description is encoded, then rendered twice over every variant,
// progression and speed, and the command prints one statistics row per render.
int pageRender (PluginModel& model, const Arguments& args)
{
    if (args.positional.isEmpty())
        return fail ("page-render takes one or more description files");

    // Progression paths are taken relative to the working directory. Unlike render, this command
    // takes no name fragments or folders here.
    juce::Array<juce::File> progressionFiles;
    for (const auto& path : args.all ("progression"))
        progressionFiles.add (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    // Without --progression, every ".cps" file directly in the factory folder is used. Subfolders
    // are not searched.
    if (progressionFiles.isEmpty())
    {
        progressionFiles = projectFolder (args)
                               .getChildFile ("resources/factory/data/chord progressions")
                               .findChildFiles (juce::File::findFiles, false, "*.cps");
        // The files are sorted by name, so the rows come out in a stable order whatever order the
        // file system lists them in.
        std::sort (progressionFiles.begin(), progressionFiles.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });
    }
    std::vector<Progression> progressions;
    // A progression that fails to load stops the whole command before any rendering.
    for (const auto& file : progressionFiles)
    {
        Progression progression;
        if (auto result = loadProgression (file, progression); result.failed())
            return fail (result.getErrorMessage());
        progressions.push_back (progression);
    }

    juce::Array<double> speeds;
    // Speeds are a comma-separated list, "1" by default. Here they are taken as given, with no
    // check that each one is above 0.
    for (const auto& token : juce::StringArray::fromTokens (args.get ("speed", "1"), ",", ""))
        speeds.add (token.getDoubleValue());

    PageRenderSettings settings;
    // The octave shift defaults to 0 and the velocity to 100.
    settings.octave = args.get ("octave", "0").getIntValue();
    settings.velocity = args.get ("velocity", "100").getIntValue();
    // An empty juce::File stands for "no --midi-out". Both checks against juce::File() below
    // depend on that.
    const auto midiFolder = args.options.containsKey ("midi-out")
                                ? juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("midi-out"))
                                : juce::File();
    if (midiFolder != juce::File())
        midiFolder.createDirectory();

    // Variants of each page: the page itself, or one per entry of the collection.
    juce::StringArray variants{ juce::String() };
    // The entries of the named collection replace the single empty variant, which stood for the
    // page as written.
    if (args.options.containsKey ("collection"))
    {
        LibraryBuilder::Collections collections;
        if (auto result = LibraryBuilder::readCollections (projectFolder (args).getChildFile ("resources/patches"), collections);
            result.failed())
            return fail (result.getErrorMessage());
        const auto found = collections.find (args.get ("collection"));
        // An unknown collection fails the command, and so does a collection with no entries, since
        // it would leave nothing to render.
        if (found == collections.end() || found->second.isEmpty())
            return fail ("no collection \"" + args.get ("collection") + "\" with entries");
        variants = found->second;
    }

    // Header row. Its column widths match the paddings of the rows printed below.
    std::cout << juce::String ("page").paddedRight (' ', 24) << juce::String ("progression").paddedRight (' ', 36)
              << "speed  notes  range    poly  scale   chord   hit    ch-tones  held  same  ms\n";
    int faults = 0;
    // Each description is encoded once, and that container is used for all of its renders. One
    // file that fails to encode ends the command, including rows already printed for earlier
    // files.
    for (const auto& path : args.positional)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        juce::String container;
        if (auto result = PageDescription::encode (model, file.loadFileAsString(), container); result.failed())
            return fail (file.getFileName() + ": " + result.getErrorMessage());

        // Order of rows: variant, then progression, then speed. A page with 3 variants over 12
        // progressions at 2 speeds gives 72 rows.
        for (int variant = 0; variant < variants.size(); ++variant)
            for (const auto& progression : progressions)
                for (auto speed : speeds)
                {
                    // The same settings object is reused. Speed and first pattern are set afresh
                    // on each pass, while octave and velocity stay as parsed.
                    settings.speed = speed;
                    settings.firstPatternText = variants[variant];
                    // The variant number, counted from 1, is added to the label only when a
                    // collection gives more than one variant. For example, "Pulse#2".
                    const auto label = file.getFileNameWithoutExtension()
                                       + (variants.size() > 1 ? "#" + juce::String (variant + 1) : juce::String());
                    // Only the first render is timed, so the ms column leaves out the second
                    // render made for comparison.
                    const auto started = juce::Time::getMillisecondCounterHiRes();
                    const auto part = renderPage (model, container, progression, settings);
                    const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - started;
                    // A second render with identical input. Both are serialised to MIDI bytes and
                    // compared, so any difference in events or timing shows as "NO" in the same
                    // column.
                    const auto again = renderPage (model, container, progression, settings);
                    juce::MemoryOutputStream first, second;
                    part.file.writeTo (first);
                    again.file.writeTo (second);
                    const bool same = first.getMemoryBlock() == second.getMemoryBlock();
                    const auto stats = analysePart (part, progression);
                    // A render counts as a fault when its two MIDI files differ or when it has no
                    // notes. Counting goes on, so every row is still printed and the exit code is
                    // decided at the end.
                    faults += (same && stats.notes > 0) ? 0 : 1;

                    std::cout << label.paddedRight (' ', 24) << progression.name.paddedRight (' ', 36)
                              << juce::String (speed, 2).paddedRight (' ', 7) << juce::String (stats.notes).paddedRight (' ', 7)
                              << (juce::String (stats.lowest) + "-" + juce::String (stats.highest)).paddedRight (' ', 9)
                              << juce::String (stats.maxPolyphony).paddedRight (' ', 6)
                              << percent (stats.inScale).paddedRight (' ', 8) << percent (stats.inChord).paddedRight (' ', 8)
                              << (juce::String (stats.changesHit) + "/" + juce::String (stats.chordChanges)).paddedRight (' ', 7)
                              << percent (stats.changeTones).paddedRight (' ', 10)
                              << juce::String (stats.heldClashes).paddedRight (' ', 6) << (same ? "yes   " : "NO    ")
                              << juce::String (milliseconds, 1) << "\n";

                    if (args.has ("print-notes"))
                        std::cout << describeNotes (part) << "\n";

                    // The MIDI file is named "label - progression - speed.mid". It is deleted
                    // first because juce::FileOutputStream writes on from the end of an existing
                    // file. The file is written as MIDI format 1.
                    if (midiFolder != juce::File())
                    {
                        const auto name = label + " - " + progression.name + " - " + juce::String (speed) + ".mid";
                        auto out = midiFolder.getChildFile (name);
                        out.deleteFile();
                        juce::FileOutputStream stream (out);
                        part.file.writeTo (stream, 1);
                    }
                }
    }
    // Exits with 1 if any render was a fault.
    return faults == 0 ? 0 : 1;
}

// The folder of factory ".cps" files, used by render when no progression path is given or when
// names are given.
juce::File factoryProgressionFolder (const Arguments& args)
{
    return projectFolder (args).getChildFile ("resources/factory/data/chord progressions");
}

/** The library text: --library FILE, else the committed text of the source tree. */
juce::Result readLibrary (const Arguments& args, juce::String& text)
{
    // --library FILE is resolved against the working directory. Without it, the committed library
    // text of the source tree is used.
    const auto file = args.options.containsKey ("library")
                          ? juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("library"))
                          : libraryFile (args);
    if (! file.existsAsFile())
        return juce::Result::fail ("no library " + file.getFullPathName());
    text = file.loadFileAsString();
    return juce::Result::ok();
}

/** The progressions to render over: --progression NAME (a part of a factory file name), a path to a
    ".cps" file or to a folder of them (every ".cps" file in it, sorted by name), repeated; every
    factory progression without one. */
juce::Result readProgressions (const Arguments& args, std::vector<ProgressionFile>& files)
{
    // Each --progression value is tried in order: as an existing folder, as an existing ".cps"
    // file, and otherwise as part of a factory file name. A ".cps" path that does not exist
    // therefore becomes a name fragment.
    juce::StringArray names;
    for (const auto& value : args.all ("progression"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        if (file.isDirectory())
        {
            // A folder contributes every progression file in it; the empty list of names stands
            // for all of them.
            if (auto result = loadProgressionFiles (file, {}, files); result.failed())
                return result;
        }
        else if (value.endsWith (".cps") && file.existsAsFile())
        {
            ProgressionFile entry;
            entry.name = file.getFileNameWithoutExtension();
            entry.cpsText = file.loadFileAsString();
            if (auto result = loadProgression (file, entry.progression); result.failed())
                return result;
            files.push_back (entry);
        }
        else
            names.add (value);
    }
    // When paths were given and no names, only those files are rendered. In every other case the
    // factory files matching the names are added, and with no values at all names and files are
    // both empty, so every factory progression is loaded. For example, "--progression my.cps
    // --progression trance" gives my.cps plus the factory files whose names contain "trance".
    if (names.isEmpty() && ! files.empty())
        return juce::Result::ok();
    return loadProgressionFiles (factoryProgressionFolder (args), names, files);
}

// The path is taken relative to the working directory. Missing parent folders are created, so
// --table out/report.txt works in a fresh tree.
juce::Result writeText (const juce::String& path, const juce::String& text)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithText (text, false, false, "\n"))
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

int lintLibrary (PluginModel& model, const Arguments& args)
{
    juce::String text;
    if (auto result = readLibrary (args, text); result.failed())
        return fail (result.getErrorMessage());
    // The findings are printed one per line first, and then the command fails with their count.
    const auto findings = LibraryLint::lint (model, text);
    for (const auto& finding : findings)
        std::cout << finding.toString() << "\n";
    if (! findings.empty())
        return fail (juce::String ((int)findings.size()) + " finding(s)");
    // The patch count is read from the model's generator after LibraryLint::lint has run on the
    // model.
    std::cout << "lint: " << model.getGeneratorModel().getNumPatches() << " patches, no findings\n";
    return 0;
}

int listLibrary (PluginModel& model, const Arguments& args)
{
    juce::String text;
    if (auto result = readLibrary (args, text); result.failed())
        return fail (result.getErrorMessage());
    // The library is loaded into a LibraryRender over the shared model, which supplies the patch
    // list.
    LibraryRender renderer (model);
    renderer.loadLibrary (text);

    if (args.has ("names"))
    {
        // With --names, only the names are printed, one per line, and no table or CSV is written.
        for (auto* patch : renderer.getPatches())
            std::cout << patch->getName() << "\n";
        return 0;
    }

    juce::String table, csv ("name,tags,sound,gain,input,velocity,pitch\n");
    table << juce::String ("name").paddedRight (' ', 34) << juce::String ("tags").paddedRight (' ', 28)
          << juce::String ("sound").paddedRight (' ', 24) << "gain  " << juce::String ("input").paddedRight (' ', 22)
          << juce::String ("velocity").paddedRight (' ', 12) << "pitch\n";
    for (auto* patch : renderer.getPatches())
    {
        // The section properties are read when a section runs.
        int pitch = 0;
        // A section's properties are filled only when it runs, so every section is run here. The
        // first nonzero pitch among the sections wins, and 0 is reported when none has one. For
        // example, sections with pitches 0, -12 and 7 report -12.
        for (auto* section : patch->getPageScripts())
        {
            section->run();
            pitch = pitch != 0 ? pitch : section->pitch;
        }
        const auto tags = patch->getTags().joinIntoString (",");
        // Text fields go through csvField, while gain and pitch are written bare as numbers.
        csv << LibraryReport::csvField (patch->getName()) << "," << LibraryReport::csvField (tags) << ","
            << LibraryReport::csvField (patch->getSoundName()) << "," << juce::String (patch->getGain(), 2) << ","
            << LibraryReport::csvField (patch->getInput()) << "," << LibraryReport::csvField (patch->getVelocity()) << ","
            << pitch << "\n";
        table << patch->getName().paddedRight (' ', 34) << tags.paddedRight (' ', 28)
              << patch->getSoundName().paddedRight (' ', 24) << juce::String (patch->getGain(), 2).paddedRight (' ', 6)
              << patch->getInput().paddedRight (' ', 22) << patch->getVelocity().paddedRight (' ', 12) << pitch << "\n";
    }
    table << renderer.getPatches().size() << " patches\n";
    std::cout << table;

    // Indexing StringPairArray gives an empty string for a missing key, so without --csv nothing
    // is written.
    const auto csvPath = args.options["csv"];
    if (csvPath.isNotEmpty() && ! juce::File::getCurrentWorkingDirectory().getChildFile (csvPath).replaceWithText (csv))
        return fail ("cannot write " + csvPath);
    return 0;
}

// render command. The library, progressions and options are gathered, and LibraryReport::run
// renders and judges everything. What comes back is printed, written to files and mapped to an
// exit code.
int renderLibrary (PluginModel& model, const Arguments& args)
{
    juce::String text;
    if (auto result = readLibrary (args, text); result.failed())
        return fail (result.getErrorMessage());
    std::vector<ProgressionFile> progressions;
    if (auto result = readProgressions (args, progressions); result.failed())
        return fail (result.getErrorMessage());

    LibraryReport::Options options;
    // --speed replaces the default speeds altogether.
    if (args.options.containsKey ("speed"))
    {
        options.speeds.clear();
        for (const auto& token : juce::StringArray::fromTokens (args.get ("speed"), ",", ""))
        {
            const double speed = token.getDoubleValue();
            // A token that is not a number reads as 0, and "! (speed > 0.0)" also rejects NaN. For
            // example, "1,x" fails on "x".
            if (! (speed > 0.0))
                return fail ("a speed is a number above 0: \"" + token + "\"");
            options.speeds.push_back (speed);
        }
    }
    // --patch texts select patches by part of their names.
    options.patchNames = args.all ("patch");
    if (args.options.containsKey ("first"))
    {
        // The first patches of the library, in its (sorted) order.
        LibraryRender lister (model);
        lister.loadLibrary (text);
        const auto all = lister.getPatches();
        // The count is clamped to the library's size. A count of 0, a negative count or a
        // non-number adds no names.
        for (int i = 0; i < juce::jmin (all.size(), args.get ("first").getIntValue()); ++i)
            options.patchNames.add (all[i]->getName());
        // exactNames is set when --first is given, so the names collected for it are matched whole
        // by LibraryReport.
        options.exactNames = true;
    }
    // --strict empties reportOnly. --report-only is read after this, so when both are given the
    // named rules still become notices.
    if (args.has ("strict"))
        options.reportOnly.clear();
    if (args.options.containsKey ("report-only"))
    {
        options.reportOnly = juce::StringArray::fromTokens (args.get ("report-only"), ",", "");
        // Trimming and dropping empty entries makes "layers, leaps," name two rules. Each name
        // must be one of LibraryReport::ruleNames, or the command fails and lists them.
        options.reportOnly.trim();
        options.reportOnly.removeEmptyStrings();
        for (const auto& rule : options.reportOnly)
            if (! LibraryReport::ruleNames().contains (rule))
                return fail ("no rule \"" + rule + "\" (rules: " + LibraryReport::ruleNames().joinIntoString (", ") + ")");
    }
    // With --once there is no second pass in reverse order on a freshly loaded library.
    options.checkDeterminism = ! args.has ("once");
    options.printNotes = args.has ("print-notes");
    if (args.options.containsKey ("midi-out"))
        options.midiFolder = juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("midi-out"));

    // The preview levels, when the demo progression is rendered at speed 1.
    std::unique_ptr<PreviewLevelMeter> levelMeter;
    // Levels are measured only when the speeds include exactly 1.0 and the demo progression,
    // options.levelProgression, is among the progressions rendered. For example, "--speed 0.5,2"
    // measures no levels.
    const bool measuresLevel =
        std::find (options.speeds.begin(), options.speeds.end(), 1.0) != options.speeds.end()
        && std::any_of (progressions.begin(), progressions.end(),
                        [&options] (const ProgressionFile& f) { return f.name == options.levelProgression; });
    // The meter is owned here and lent to options as a plain pointer. It lives until this function
    // returns, which is after LibraryReport::run has used it.
    if (measuresLevel && ! args.has ("no-level"))
    {
        levelMeter = std::make_unique<PreviewLevelMeter> (projectFolder (args).getChildFile ("resources/factory/data/sounds"));
        // A missing SoundFont fails the command only when levels would be measured. --no-level
        // skips the meter altogether.
        if (! levelMeter->isReady())
            return fail ("no preview SoundFont in resources/factory/data/sounds to measure the levels with");
        options.levelMeter = levelMeter.get();
    }

    LibraryRender renderer (model);
    renderer.loadLibrary (text);
    const bool verbose = args.has ("verbose");
    // The callback is called with each render row. With --verbose it prints one progress line per
    // row to standard error, so the table on standard output stays unmixed.
    const auto report = LibraryReport::run (renderer, progressions, options,
                                            [verbose] (const LibraryReport::RenderRow& row)
                                            {
                                                if (verbose)
                                                    std::cerr << row.patch << " / " << row.progression << " / " << row.speed
                                                              << ": " << row.stats.notes << " notes\n";
                                            });

    // The table is formatted once and reused for the --table file and for standard output.
    const auto table = LibraryReport::formatTable (report);
    if (args.options.containsKey ("table"))
    {
        if (auto result = writeText (args.get ("table"), table); result.failed())
            return fail (result.getErrorMessage());
    }
    if (args.options.containsKey ("csv"))
    {
        if (auto result = writeText (args.get ("csv"), LibraryReport::formatCsv (report)); result.failed())
            return fail (result.getErrorMessage());
    }
    // --quiet leaves out the table, and it replaces the notices by a single line giving their
    // count and the report-only rules.
    if (! args.has ("quiet"))
        std::cout << table;
    // This else belongs to the second "if (! args.has ("quiet"))", so the count line is printed
    // only under --quiet and only when there are notices.
    if (! args.has ("quiet"))
        for (const auto& notice : report.notices)
            std::cout << "notice: " << notice << "\n";
    else if (! report.notices.isEmpty())
        std::cout << report.notices.size() << " notice(s) of the report-only rules " << options.reportOnly.joinIntoString (", ")
                  << "\n";
    // Faults always go to standard error, even with --quiet.
    for (const auto& fault : report.faults)
        std::cerr << "patchlib render: " << fault << "\n";
    // The exit code follows report.passed(). Notices of report-only rules alone do not fail the
    // command.
    if (! report.passed())
        return fail (juce::String (report.faults.size()) + " fault(s)");
    std::cout << "render: every part passed\n";
    return 0;
}
} // namespace

// Dispatches the command-line commands. The exit code is 0 on success, 1 on a failed command or
// parse, and 2 for no arguments or an unknown command.
int main (int argc, char* argv[])
{
    // argv[0] is skipped and each argument is read as UTF-8.
    juce::StringArray argList;
    for (int i = 1; i < argc; ++i)
        argList.add (juce::String::fromUTF8 (argv[i]));

    // "--help" anywhere, or "help" as the command, prints the usage text and exits with 0. No
    // arguments at all prints it too, but exits with 2.
    if (argList.isEmpty() || argList[0] == "help" || argList.contains ("--help"))
    {
        std::cout << usageText;
        return argList.isEmpty() ? 2 : 0;
    }

    // The command is removed before parsing, so it does not show up among the positional
    // arguments.
    const auto command = argList[0];
    argList.remove (0);
    juce::String error;
    // Only these names take a value. Any other "--name", such as check, as-define, names or quiet,
    // is parsed as a flag.
    const auto args = Arguments::parse (argList,
                                        { "project", "define", "output", "progression", "speed", "octave", "velocity", "midi-out",
                                          "collection", "library", "patch", "table", "csv", "first", "report-only" },
                                        error);
    // A parse error is reported before the command name is checked, so "bogus --speed" complains
    // about the missing value.
    if (! args)
        return fail (error);

    const juce::StringArray commands{ "page-encode", "page-decode", "page-render", "build", "lint", "list", "render" };
    if (! commands.contains (command))
    {
        std::cerr << "patchlib: unknown command \"" << command << "\"\n" << usageText;
        return 2;
    }

    // The models read and write the user's folders: the tool gives them a home of their own.
    const ToolHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginModel model;

    if (command == "page-encode")
        return pageEncode (model, *args);
    if (command == "page-decode")
        return pageDecode (model, *args);
    if (command == "page-render")
        return pageRender (model, *args);
    if (command == "render")
        return renderLibrary (model, *args);
    if (command == "lint")
        return lintLibrary (model, *args);
    if (command == "list")
        return listLibrary (model, *args);
    // This return is reached only for "build", since unknown commands were rejected above.
    return buildLibrary (model, *args);
}
