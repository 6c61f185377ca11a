#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
juce::File factoryFolder()
{
    return getProductFolder().getChildFile ("data").getChildFile ("chord progressions");
}
} // namespace

// The factory progressions as the installer puts them into the product folder: each reads,
// fits its own scale, round-trips, and its voiced section is the plug-in's voicing of the original.
TEST (FactoryProgressions, EveryFileReadsFitsItsScaleRoundTripsAndIsVoicedAsThePluginVoices)
{
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    auto& progression = generator.getChordProgressionModel();
    ScriptedDialogs dialogs;
    model.getLoadSave().setUserDialogs (&dialogs);

    auto files = factoryFolder().findChildFiles (juce::File::findFiles, true, "*.cps");
    ASSERT_GE (files.size(), 40);

    int major = 0, minor = 0, threeBeatBars = 0;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto text = file.loadFileAsString();
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));

        progression.setFromCpsText (text, false);
        EXPECT_EQ (progression.toCpsText(), text);

        const auto sections = juce::StringArray::fromTokens (text, "^", "");
        ASSERT_EQ (sections.size(), 2);

        ChordProgressionFileData original;
        readChordProgressionText (original, sections[0]);
        EXPECT_EQ (original.bpm, 120.0);
        // As many bars of its metre as the name says; the plug-in takes the metre from the file.
        const int bars = file.getFileName().getIntValue();
        EXPECT_TRUE (bars == 2 || bars == 4 || bars == 8);
        const int barTicks = original.numerator * 384 / original.denominator;
        EXPECT_EQ (original.sequence.getEndTime(), bars * (double)barTicks);
        EXPECT_EQ (progression.getTicksPerBar(), barTicks);
        threeBeatBars += barTicks == 288 ? 1 : 0;

        // The stored scale is the first fitting scale of the original, and the name says which.
        const auto stored = generator.getScaleModel().getDisplayName();
        const auto names = progression.findFittingScaleNames();
        ASSERT_FALSE (names.isEmpty());
        EXPECT_EQ (names[0], stored);
        const auto scale = names[0].fromFirstOccurrenceOf (" ", false, false);
        EXPECT_TRUE (file.getFileName().contains (" " + scale + " "));
        (scale == "Major" ? major : minor) += 1;

        // Voicing the original again gives the stored voiced section.
        progression.applyNewProgression();
        EXPECT_EQ (progression.toCpsText(), text);
    }
    // Waltzes and six-eight ballads besides the 4/4 loops.
    EXPECT_GE (threeBeatBars, 3);
    // Major and minor about evenly.
    EXPECT_LE (std::abs (major - minor), files.size() / 10) << major << " major, " << minor << " minor";
    EXPECT_TRUE (dialogs.messages.isEmpty());
}

// No two progressions play the same chords in the same key, also when one starts the loop at
// another chord: each is the loop of its chords (length, bass and pitch classes) from the rotation
// that reads first, with its scale.
TEST (FactoryProgressions, NoTwoHoldTheSameChordsInTheSameKey)
{
    PluginModel model;
    std::map<juce::String, juce::String> seen;
    for (const auto& file : factoryFolder().findChildFiles (juce::File::findFiles, true, "*.cps"))
    {
        ChordProgressionFileData data;
        readChordProgressionText (data, juce::StringArray::fromTokens (file.loadFileAsString(), "^", "")[0]);
        std::map<int, std::set<int>> classesAt;
        std::map<int, int> bassAt, endAt;
        for (auto* event : data.sequence)
            if (event->message.isNoteOn())
            {
                const int tick = (int)event->message.getTimeStamp(), note = event->message.getNoteNumber();
                classesAt[tick].insert (note % 12);
                bassAt[tick] = bassAt.count (tick) != 0 ? juce::jmin (bassAt[tick], note) : note;
            }
        juce::StringArray chords;
        for (auto it = classesAt.begin(); it != classesAt.end(); ++it)
        {
            const auto next = std::next (it);
            const int length = (next != classesAt.end() ? next->first : (int)data.sequence.getEndTime()) - it->first;
            juce::String chord;
            chord << length << ":" << bassAt[it->first] % 12 << ":";
            for (auto pc : it->second)
                chord << pc << ",";
            chords.add (chord);
        }
        juce::String loop;
        for (int start = 0; start < chords.size(); ++start)
        {
            juce::StringArray rotated;
            for (int i = 0; i < chords.size(); ++i)
                rotated.add (chords[(start + i) % chords.size()]);
            const auto text = rotated.joinIntoString (" ");
            loop = start == 0 || text < loop ? text : loop;
        }
        const auto key = juce::String (data.scale.getRootNote()) + "/" + juce::String (data.scale.getScaleNumber()) + " " + loop;
        EXPECT_EQ (seen.count (key), 0u) << file.getFileName() << " holds the chords of " << seen[key];
        seen[key] = file.getFileName();
    }
    EXPECT_GE (seen.size(), 40u);
}

// Other parts, the demo script and the patch-library checks name these progressions.
TEST (FactoryProgressions, TheFirstSetAndTheDemoFileAreInstalled)
{
    PluginModel model;
    for (const auto* name : { "2 bars Harmonic Minor dissonant 01",
                              "2 bars Major floating 01",
                              "2 bars Major floating 02",
                              "2 bars Major two chords 01",
                              "2 bars Minor dissonant 01",
                              "2 bars Minor harmony 01",
                              "2 bars Minor harmony 02",
                              "2 bars Minor one chord 01",
                              "2 bars Minor one chord 02",
                              "4 bars Major dissonant 01",
                              "4 bars Major dissonant journey 01",
                              "4 bars Minor downwards 01",
                              "4 bars Minor jazzy 01",
                              "4 bars Minor journey 01",
                              "4 bars Minor journey 02",
                              "4 bars Minor journey 03",
                              "4 bars Minor journey 04",
                              "4 bars Minor jumpy ending 01",
                              "4 bars Minor jumpy ending 02",
                              "4 bars Minor pop 01",
                              "4 bars Minor sad 01",
                              "4 bars Minor two chords 01",
                              "4 bars Minor upwards 01",
                              "8 bars Minor journey 01",
                              "8 bars Minor movement 01" })
        EXPECT_TRUE (factoryFolder().getChildFile (juce::String (name) + ".cps").existsAsFile()) << name;

    const auto demo = model.getStringVariable ("demoFileName", {});
    EXPECT_TRUE (demo.endsWith (".cps")) << demo;
    EXPECT_TRUE (factoryFolder().getChildFile (demo).existsAsFile()) << demo;
}
