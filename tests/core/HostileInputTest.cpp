// Hostile files fed through the real entry points of every reader of outside data: plug-in state,
// settings and theme files, page and pattern files, container paste, ".cps" files and MIDI
// import. Each fixture is made here; the fuzzers get the same kinds of input as seeds.
#include "base/ContainerText.h"
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginTheme.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "storage/ScriptedDialogs.h"
#include "storage/StoredAttributes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

namespace
{
/** A document of the given start tag (name and attributes) around the given content. */
juce::String document (const juce::String& startTag, const juce::String& content)
{
    return "<" + startTag + ">" + content + "</" + startTag.upToFirstOccurrenceOf (" ", false, false) + ">";
}

/** A chain of elements nested depth levels deep. */
juce::String deepContent (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

/** The framework's binary form of an XML text, as a host hands it back. */
juce::MemoryBlock hostileBinaryState (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String fromBytes (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}

/** A block as the splitter passes it on: without the blanks between the groups. */
juce::String cleanBlock (const juce::String& text, const juce::String& tag)
{
    return encodeContainer (text, tag).removeCharacters (" ");
}

/** A well-formed block of any bytes, also those that are no text. */
juce::String blockOfBytes (const std::string& bytes, const juce::String& tag)
{
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (bytes.data(), bytes.size());
        zip.flush();
    }
    const auto payload = juce::Base64::toBase64 (compressed.getData(), compressed.getDataSize()).replaceCharacter ('/', '-');
    return "wkqs" + tag + "_" + containerChecksum (payload) + payload + "_" + tag + "wkqe";
}

/** Four chords of three notes, a bar each, in a one-track file written byte by byte without the
    end-of-track event that closes a track; the track's length counts the bytes there are, or
    also the four bytes of the missing event (as a writer that never closed the track, or a
    copy cut short, leaves it). */
juce::MemoryBlock midiWithoutEndOfTrack (int missingBytes)
{
    const int chords[4][3] = { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };
    juce::MemoryOutputStream track;
    for (const auto& chord : chords)
    {
        for (const auto note : chord)
            for (const int byte : { 0, 0x90, note, 100 })
                track.writeByte ((char)byte);
        for (int i = 0; i < 3; ++i)
        {
            if (i == 0)
                track.writeByte ((char)0x83); // 384 ticks, two bytes of variable length
            for (const int byte : { 0, 0x80, chord[i], 0 })
                track.writeByte ((char)byte);
        }
    }

    juce::MemoryOutputStream file;
    file.write ("MThd", 4);
    file.writeIntBigEndian (6);
    file.writeShortBigEndian (0);
    file.writeShortBigEndian (1);
    file.writeShortBigEndian (96);
    file.write ("MTrk", 4);
    file.writeIntBigEndian ((int)track.getDataSize() + missingBytes);
    file.write (track.getData(), track.getDataSize());
    return file.getMemoryBlock();
}

/** Every note-on ends later at a note-off of its key, and every note-off ends one. */
::testing::AssertionResult onlyPairedNotes (const juce::MidiMessageSequence& sequence)
{
    int ons = 0, offs = 0;
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        if (m.isNoteOn())
        {
            ++ons;
            const auto* off = holder->noteOffObject;
            if (off == nullptr || off->message.getTimeStamp() <= m.getTimeStamp()
                || off->message.getNoteNumber() != m.getNoteNumber())
                return ::testing::AssertionFailure()
                       << "note " << m.getNoteNumber() << " at " << m.getTimeStamp() << " never ends";
        }
        else if (m.isNoteOff())
        {
            ++offs;
        }
    }
    if (ons != offs)
        return ::testing::AssertionFailure() << ons << " note-ons, " << offs << " note-offs";
    return ::testing::AssertionSuccess();
}

class HostileInput : public ::testing::Test
{
protected:
    HostileInput()
    {
        loadSave.setUserDialogs (&dialogs);
        presets.deleteRecursively();
        presets.createDirectory();
        scratch.deleteRecursively();
        scratch.createDirectory();
        getOwnChordProgressionsFolder().createDirectory();
    }

    ~HostileInput() override
    {
        presets.deleteRecursively();
        scratch.deleteRecursively();
    }

    juce::String pageXml (const PageModel& page) const
    {
        return LoadSave::toDocumentText (*loadSave.writePageXml (page, 0, true));
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        const auto file = scratch.getChildFile (name);
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    /** Loads the file through the ".cps" open chooser, as the user would. */
    void chooseCps (const juce::String& text)
    {
        dialogs.chosenFiles.push_back (write ("chosen.cps", text));
        progression.chooseProgressionFile (scratch.getFullPathName());
    }

    OmnivexAudioProcessor processor;
    PluginModel& model = processor.getPluginModel();
    LoadSave& loadSave = model.getLoadSave();
    GeneratorModel& generator = model.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
    ScriptedDialogs dialogs;
    TestPageHost host;
    juce::ActionBroadcaster broadcaster;
    PageFileService files{ loadSave, host, broadcaster };
    const juce::File presets = getPresetsFolder();
    const juce::File scratch = TestHome::folder().getChildFile ("hostile");
};
} // namespace

// Nesting deeper than the framework's recursive parser (and the tree's destructor) can take, or
// more elements than any document of ours holds: every XML reader refuses the text before that
// parser sees it, and nothing changes.
TEST_F (HostileInput, DeepOrHugeDocumentsAreRefusedByEveryXmlReader)
{
    PluginTheme theme;
    theme.setFolders (scratch.getChildFile ("themes"), scratch.getChildFile ("settings"));
    ASSERT_TRUE (scratch.getChildFile ("themes").createDirectory() && scratch.getChildFile ("settings").createDirectory());
    {
        juce::FileOutputStream png (scratch.getChildFile ("themes/Blue.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 2, 2, true), png));
    }

    const juce::String contents[] = { deepContent (100000), juce::String::repeatedString ("<a/>", 300000) };
    for (const auto& content : contents)
    {
        SCOPED_TRACE (content.substring (0, 12));

        const auto before = state();
        const auto block = hostileBinaryState (document ("Generator", "<general swing=\"0.7\"/>" + content));
        processor.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (state(), before);

        model.setStringVariable ("lastMidiImportFolder", "kept");
        LoadSave::getSettingsFile().replaceWithText (document ("settings lastMidiImportFolder=\"other\"", content));
        loadSave.readSettings();
        EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", {}), "kept");

        scratch.getChildFile ("settings/theme.xml").replaceWithText (document ("theme themeName=\"Blue\"", content));
        EXPECT_FALSE (theme.loadSavedChoice());

        PageModel page (host, 0);
        page.setTags ("kept");
        const auto pageBefore = pageXml (page);
        EXPECT_FALSE (files.loadPresetFile (page, write ("deep.pge", document ("page tags=\"other\"", content))));
        EXPECT_FALSE (files.loadPatternFile (*page.getPattern (0), write ("deep.ptn", document ("pattern", content))));
        loadSave.pasteContainerText (page, encodeContainer (document ("page tags=\"other\"", content), "lyp1"), true);
        EXPECT_EQ (pageXml (page), pageBefore);
        EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("\n");
    }
}

namespace
{
/** A settings file as a damaged disk or a careless editor leaves it: a mangled declaration, then
    attribute values with bytes that are no UTF-8 (an overlong form, stray continuation bytes)
    and a multi-byte sequence cut off by the end of the file. */
std::string brokenUtf8Settings()
{
    return "<?xm\xe0l versi\x93on=\"1.0\" encoding=\"UTF-8\"?\x90>\r\n"
           "<settings lastMidiImportFolder=\"/home/\xe0\x93\x90/midi\" inputTransform=\"\xe0\x93\x90,2\" "
           "uiScaleFactor=\"1.5\xe0\x93\x90\" lastMidiExportFolder=\"\x90\x93\xe0\"/>\r\n\xe0";
}

/** A page text of 555 bytes whose children are broken tags and stray bytes. Cut down to its ASCII
    characters it holds a processing instruction followed by text inside an element, on which the
    framework's parser loops for ever. */
std::string brokenTagsPage()
{
    std::string bytes = "<page tags=\"x\" swing=\"0.6\"><pattern index=\"0\" active=\"1\" length=\"4\">";
    const char* const children[] = { "<?\x93", "\x90?>u", "</pat", "\xe0<step index=\"1\"", "<", "\x93\x90>", "<?x?>t" };
    for (size_t i = 0; bytes.size() < 548; ++i)
        bytes += children[i % std::size (children)];
    bytes.resize (548);
    return bytes + "</page>";
}

juce::String textOfBytes (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}
} // namespace

// Both are refused as a whole, at once and without reading past the text (the sanitizer build
// checks every byte read), by every reader of XML from outside: nothing changes.
TEST_F (HostileInput, BrokenUtf8AndBrokenTagsAreRefusedByEveryXmlReader)
{
    ASSERT_EQ (brokenTagsPage().size(), 555u);
    EXPECT_EQ (parseStoredXml (textOfBytes (brokenTagsPage())), nullptr);
    for (const auto& bytes : { brokenUtf8Settings(), brokenTagsPage() })
    {
        SCOPED_TRACE (bytes.substr (0, 20));
        const auto file = scratch.getChildFile ("broken.xml");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        model.setStringVariable ("lastMidiImportFolder", "kept");
        model.setDoubleVariable ("uiScaleFactor", 1.0);
        ASSERT_TRUE (file.copyFileTo (LoadSave::getSettingsFile()));
        loadSave.readSettings();
        EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", {}), "kept");
        EXPECT_EQ (model.getDoubleVariable ("uiScaleFactor", 0.0), 1.0);

        const auto before = state();
        const auto block = hostileBinaryState (textOfBytes (bytes));
        processor.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (state(), before);

        PageModel page (host, 0);
        page.setTags ("kept");
        const auto pageBefore = pageXml (page);
        EXPECT_FALSE (files.loadPresetFile (page, file));
        EXPECT_FALSE (files.loadPatternFile (*page.getPattern (0), file));
        EXPECT_FALSE (loadSave.loadPageFile (page, file, true, true));
        loadSave.pasteContainerText (page, encodeContainer (textOfBytes (bytes), "lyp1"), true);
        EXPECT_EQ (pageXml (page), pageBefore);
    }
}

// Integers beyond the range of an int in stored XML saturate at its limits (the framework's
// conversion overflows, or cuts the value to its low bits), and numbers beyond a double's range
// count as absent.
TEST_F (HostileInput, NumbersBeyondTheirRangeSaturateOrAreIgnored)
{
    PageModel page (host, 0);
    const auto huge = write ("huge.pge", R"(<page tags="x" octaveShift="711787379711787379" deterministicFactor="-7117873797"
        swing="1e999999999999"><pattern index="0" versionCode="1.0" active="1" length="99999999999999999999"><patternsteps
        length="2"><step index="0" stepType="1"/></patternsteps></pattern></page>)");
    ASSERT_TRUE (loadSave.loadPageFile (page, huge, true, true));
    EXPECT_EQ (page.getOctShift(), std::numeric_limits<int>::max());
    EXPECT_EQ (page.getPattern (0)->getLength(), PatternModel::maxSteps);

    const auto block = hostileBinaryState (R"(<Generator><general bpm="1e999999999999" octaveShift="-711787379711787379"
        scaleRootNote="711787379711787379"/></Generator>)");
    processor.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (generator.getBpm(), 120.0);
    EXPECT_EQ (generator.getOctaveShift(), -2);
    EXPECT_EQ (generator.getScaleModel().getRootNote(), 11);
}

// Texts that made the splitter and the block checks quadratic: they finish at once and answer
// as a text without usable blocks does. Too many blocks count as none.
TEST_F (HostileInput, FloodsOfMarkersAndBlocksArePastedInLinearTimeOrRefused)
{
    const auto page = cleanBlock ("<page tags=\"other\"/>", "lyp1");
    const juce::String texts[] = {
        juce::String::repeatedString ("wkqs", 100000),
        juce::String::repeatedString ("wkqe", 100000),
        juce::String::repeatedString ("wkqsA_", 100000) + "Awkqe",
        juce::String::repeatedString ("\n", 200000) + "wkqslyp1_",
        juce::String::repeatedString ("Folder: ../;", 50000),
        juce::String::repeatedString (page + "\n", 2000),
        juce::String::repeatedString (page, maxContainerBlocks + 1),
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40));
        dialogs.messages.clear();
        PageModel target (host, 0);
        const auto before = pageXml (target);
        loadSave.pasteContainerText (target, text, true);
        EXPECT_EQ (dialogs.messages.joinIntoString ("\n"), "No Data: Sorry, no compatible data was found.");
        EXPECT_TRUE (dialogs.questions.isEmpty());
        EXPECT_EQ (pageXml (target), before);
    }

    // Right at the limit the blocks are still offered as files.
    PageModel target (host, 0);
    loadSave.pasteContainerText (target, juce::String::repeatedString (page, maxContainerBlocks), true);
    EXPECT_EQ (dialogs.questions.joinIntoString ("|"), "Saving files");
}

// Names are compared exactly: the framework's own comparison ignores case, which let foreign
// roots and children pass for ours.
TEST_F (HostileInput, OnlyElementsNamedExactlyAsOursAreRead)
{
    const auto before = state();
    const auto lower = hostileBinaryState (R"(<generator><general swing="0.7" bpm="99"/></generator>)");
    processor.setStateInformation (lower.getData(), (int)lower.getSize());
    EXPECT_EQ (state(), before);
    const auto child = hostileBinaryState (R"(<Generator><GENERAL swing="0.7" bpm="99"/></Generator>)");
    processor.setStateInformation (child.getData(), (int)child.getSize());
    EXPECT_NE (generator.getBpm(), 99.0);

    model.setStringVariable ("lastMidiImportFolder", "kept");
    LoadSave::getSettingsFile().replaceWithText (R"(<Settings lastMidiImportFolder="other"/>)");
    loadSave.readSettings();
    EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", {}), "kept");

    PageModel page (host, 0);
    page.setTags ("kept");
    const auto pageBefore = pageXml (page);
    EXPECT_FALSE (files.loadPresetFile (page, write ("upper.pge", R"(<Page tags="other"/>)")));
    EXPECT_EQ (pageXml (page), pageBefore);
    ASSERT_TRUE (files.loadPresetFile (page, write ("children.pge", R"(<page tags="kept"><PATTERN index="0" versionCode="1.0"
        active="1" length="2"><patternsteps length="2"><step index="0" stepType="1"/></patternsteps></PATTERN><pattern index="1"
        versionCode="1.0" active="1" length="2"><PatternSteps length="2"><step index="0" stepType="1"/></PatternSteps>
        </pattern></page>)")));
    const PageModel fresh (host, 1);
    const auto patternXml = [this] (const PatternModel& p)
    { return LoadSave::toDocumentText (*loadSave.writePatternXml (p, 0)); };
    EXPECT_EQ (patternXml (*page.getPattern (0)), patternXml (*fresh.getPattern (0))) << "a PATTERN child is no pattern";
    EXPECT_FALSE (page.getPattern (1)->getStep (0)->isStop()) << "PatternSteps are no step list";
    EXPECT_EQ (page.getPattern (1)->getLength(), 2);
}

// A block with a checksum in capitals or bytes that are no UTF-8 is damaged: it is no block, and
// a block whose document is no UTF-8 text decodes to nothing.
TEST_F (HostileInput, DamagedContainerBlocksChangeNoPage)
{
    // A document whose checksum holds a letter, so that it can be written in capitals.
    juce::String good;
    for (int i = 0; good.isEmpty() || ! getContainerChecksum (good).containsAnyOf ("abcdef"); ++i)
        good = cleanBlock ("<page tags=\"other" + juce::String (i) + "\"/>", "lyp1");
    const auto checksumAt = good.indexOfChar ('_') + 1;
    const auto payloadMiddle = checksumAt + 2 + getContainerPayload (good).length() / 2;
    const auto raw = good.toStdString();

    const struct
    {
        const char* name;
        juce::String text;
        const char* message;
    } cases[] = {
        { "checksum in capitals",
          good.substring (0, checksumAt) + good.substring (checksumAt, checksumAt + 2).toUpperCase()
              + good.substring (checksumAt + 2),
          "No Data: Sorry, no compatible data was found." },
        { "broken UTF-8 in the payload",
          fromBytes (raw.substr (0, (size_t)payloadMiddle) + "\xc3" + raw.substr ((size_t)payloadMiddle)),
          "No Data: Sorry, no compatible data was found." },
        { "stray bytes in the payload",
          fromBytes (raw.substr (0, (size_t)payloadMiddle) + "\xff\xfe" + raw.substr ((size_t)payloadMiddle)),
          "No Data: Sorry, no compatible data was found." },
        { "document of broken UTF-8", blockOfBytes ("<page tags=\"other\xff\"/>", "lyp1"), "" },
        { "document with a zero byte", blockOfBytes (std::string ("<page tags=\"other\"/>\0<x/>", 25), "lyp1"), "" },
    };
    ASSERT_TRUE (isValidContainerBlock (good));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.messages.clear();
        PageModel page (host, 0);
        page.setTags ("kept");
        const auto before = pageXml (page);
        loadSave.pasteContainerText (page, c.text, true);
        EXPECT_EQ (dialogs.messages.joinIntoString ("\n"), c.message);
        EXPECT_EQ (pageXml (page), before);
    }
}

// A ".cps" file naming no scale of the table leaves the generator's scale; notes that never
// end, end before they start or have no usable tick give a progression of paired notes.
TEST_F (HostileInput, CpsFilesLeaveTheScaleForAnUnknownIndexAndLoadOnlyPairedNotes)
{
    auto& scale = generator.getScaleModel();
    scale.setRootNote (2);
    scale.setScaleNumber (1);
    const auto scaleName = scale.getDisplayName();

    const auto section = [] (const juce::String& scaleNumber, const juce::String& data)
    { return "bpm:120;mt:4;mb:4;tpq:96;sRoot:7;sScale:" + scaleNumber + ";data:" + data + ";"; };
    const juce::String chord = "N60,100:0|N64,100:0|n60:384|n64:384|";

    for (const auto* number : { "99", "-1", "18", "2147483648" })
    {
        chooseCps (section (number, chord) + "^" + section (number, chord));
        EXPECT_EQ (scale.getDisplayName(), scaleName) << number;
        EXPECT_EQ (progression.getOriginalNotes().getNumEvents(), 4) << number;
    }

    const juce::String unpaired[] = {
        "N60,100:0|N64,100:0|n64:384|",                              // a note-on that nothing ends
        "n60:0|N60,100:96|N64,100:0|n64:384|",                       // the note-off before its note-on
        "N60,100:0|n60:0|N64,100:0|n64:384|",                        // ended at the tick it started
        "N60,100:0|N60,100:0|n60:96|N64,100:0|n64:384|",             // started twice
        "N60,100:0|n60|n60:-5|N64,100|N64,100:0|n64:384|N67,100:x|", // fields without ticks
    };
    for (const auto& data : unpaired)
    {
        SCOPED_TRACE (data);
        chooseCps (section ("1", data) + "^" + section ("1", data));
        EXPECT_TRUE (onlyPairedNotes (progression.getOriginalNotes()));
        EXPECT_TRUE (onlyPairedNotes (progression.getCurrentNotes()));
        EXPECT_GE (progression.getCurrentNotes().getNumEvents(), 2);

        // The same notes in a host's state.
        const auto block = hostileBinaryState ("<Generator><chordProgression midiFile=\"" + section ("1", data)
                                        + "\" originalMidiFile=\"" + section ("1", data) + "\"/></Generator>");
        processor.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_TRUE (onlyPairedNotes (progression.getOriginalNotes()));
        EXPECT_TRUE (onlyPairedNotes (progression.getCurrentNotes()));
    }
}

// A track that is not closed by an end-of-track event still holds its events, also when its
// length counts the missing event.
TEST_F (HostileInput, MidiTrackWithoutEndOfTrackImportsAllItsChords)
{
    for (const int missingBytes : { 0, 4 })
    {
        SCOPED_TRACE (missingBytes);
        chooseCps ("bpm:120;data:N60,100:0|n60:384|;^bpm:120;data:N48,100:0|n48:384|;"); // one chord before
        const auto file = scratch.getChildFile ("open-track.mid");
        const auto bytes = midiWithoutEndOfTrack (missingBytes);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        progression.loadMidiFileAsProgression (file.getFullPathName());

        EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("\n");
        dialogs.warnings.clear();
        juce::SortedSet<double> chordStarts;
        for (const auto* holder : progression.getOriginalNotes())
            if (holder->message.isNoteOn())
                chordStarts.add (holder->message.getTimeStamp());
        EXPECT_EQ (chordStarts.size(), 4);
    }
}

// A state that selects ten thousand tags restores at most maxSelectedTags of them, the first ones,
// in their order, and the filter works with them as with a few.
TEST_F (HostileInput, AStateSelectsABoundedNumberOfTags)
{
    juce::StringArray tags;
    for (int i = 0; i < 10000; ++i)
        tags.add ("tag" + juce::String (i));
    const auto block = hostileBinaryState ("<Generator><general selectedTags=\"" + tags.joinIntoString ("|") + "\"/></Generator>");
    processor.setStateInformation (block.getData(), (int)block.getSize());

    const auto selected = generator.getSelectedTags();
    ASSERT_EQ (selected.size(), GeneratorModel::maxSelectedTags);
    for (int i = 0; i < selected.size(); ++i)
        EXPECT_EQ (selected[i], tags[i]);
    // No patch carries them: none is available.
    for (const auto* patch : generator.getPatches())
        EXPECT_FALSE (patch->isAvailable());

    generator.clearSelectedTags();
    EXPECT_TRUE (generator.getSelectedTags().isEmpty());
}

// Empty files, of every kind a user opens: read as files without content, nothing changes and
// nothing reads through a null pointer (the sanitizer build checks that).
TEST_F (HostileInput, EmptyFilesChangeNothing)
{
    EXPECT_TRUE (textFromUtf8Bytes (nullptr, 0).isEmpty());

    auto& pattern = *model.getCurrentPage()->getPattern (0);
    const auto patternBefore = pattern.toTextWhole();
    const auto progressionBefore = progression.toCpsText();
    PageModel page (host, 0);
    page.setTags ("kept");
    const auto pageBefore = pageXml (page);

    const auto emptyPge = write ("empty.pge", {});
    EXPECT_FALSE (files.loadPresetFile (page, emptyPge));
    EXPECT_FALSE (loadSave.loadPageFile (page, emptyPge, true, true));
    EXPECT_EQ (pageXml (page), pageBefore);

    EXPECT_FALSE (model.getPageFiles().loadPatternFile (pattern, write ("empty.ptn", {})));
    EXPECT_EQ (pattern.toTextWhole(), patternBefore);

    chooseCps ({});
    EXPECT_EQ (progression.toCpsText(), progressionBefore);
    EXPECT_TRUE (readTextFile (write ("empty.txt", {}), 1024).isEmpty());

    model.setStringVariable ("lastMidiImportFolder", "kept");
    ASSERT_TRUE (LoadSave::getSettingsFile().replaceWithText ({}));
    loadSave.readSettings();
    EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", {}), "kept");
}
