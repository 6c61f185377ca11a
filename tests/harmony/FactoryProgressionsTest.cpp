#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The factory progressions as the installer puts them into the product folder: each reads,
// fits its own scale, round-trips, and its voiced section is the plug-in's voicing of the original.
TEST (FactoryProgressions, EveryFileReadsFitsItsScaleRoundTripsAndIsVoicedAsThePluginVoices)
{
    PluginModel model;
    auto& generator = model.getGeneratorModel ();
    auto& progression = generator.getChordProgressionModel ();
    ScriptedDialogs dialogs;
    model.getLoadSave ().setUserDialogs (&dialogs);

    const auto folder = getProductFolder ().getChildFile ("data").getChildFile ("chord progressions");
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.cps");
    ASSERT_EQ (files.size (), 25);

    int identical = 0;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName ());
        const auto text = file.loadFileAsString ();
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));

        progression.setFromCpsText (text, false);
        EXPECT_EQ (progression.toCpsText (), text);

        const auto sections = juce::StringArray::fromTokens (text, "^", "");
        ASSERT_EQ (sections.size (), 2);
        identical += sections[0] == sections[1] ? 1 : 0;

        ChordProgressionFileData original;
        readChordProgressionText (original, sections[0]);
        EXPECT_EQ (original.bpm, 120.0);
        const int bars = file.getFileName ().getIntValue ();
        EXPECT_EQ (original.sequence.getEndTime (), bars * 384.0);

        // The stored scale is the first fitting scale of the original.
        const auto stored = generator.getScaleModel ().getDisplayName ();
        const auto names = progression.findFittingScaleNames ();
        ASSERT_FALSE (names.isEmpty ());
        EXPECT_EQ (names[0], stored);
        EXPECT_TRUE (file.getFileName ().contains (names[0].fromFirstOccurrenceOf (" ", false, false)));

        // Voicing the original again gives the stored voiced section.
        progression.applyNewProgression ();
        EXPECT_EQ (progression.toCpsText (), text);
    }
    EXPECT_EQ (identical, 7);
    EXPECT_TRUE (dialogs.messages.isEmpty ());
}
