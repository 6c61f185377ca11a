#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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

    int major = 0, minor = 0;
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
        const int bars = file.getFileName().getIntValue();
        EXPECT_TRUE (bars == 2 || bars == 4 || bars == 8);
        EXPECT_EQ (original.sequence.getEndTime(), bars * 384.0);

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
    // Major and minor about evenly.
    EXPECT_LE (std::abs (major - minor), files.size() / 10) << major << " major, " << minor << " minor";
    EXPECT_TRUE (dialogs.messages.isEmpty());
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
