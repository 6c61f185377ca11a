#include "generation/BuiltInPages.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
using Note = std::tuple<int, int, int>; // note, start, end

std::vector<Note> builtInNotesOf (juce::MidiMessageSequence sequence)
{
    sequence.updateMatchedPairs();
    std::vector<Note> notes;
    for (auto* event : sequence)
        if (event->message.isNoteOn() && event->noteOffObject != nullptr)
            notes.emplace_back (event->message.getNoteNumber(), (int)event->message.getTimeStamp(),
                                (int)event->noteOffObject->message.getTimeStamp());
    std::sort (notes.begin(), notes.end());
    return notes;
}
} // namespace

// The "Chords" patch renders the progression back: every chord note as voiced, from its chord's
// start to its end, over factory progressions of two, four and eight bars, one
// of them with chords of half a bar.
TEST (BuiltInPages, TheChordsPatchReproducesTheProgression)
{
    const auto script = builtInChordsPatchScript();
    ASSERT_TRUE (script.startsWith ("simple: wkqslyp1_")) << script;

    PluginModel model;
    auto& generator = model.getGeneratorModel();
    const auto folder = getProductFolder().getChildFile ("data").getChildFile ("chord progressions");
    for (const auto* name : { "2 bars Major floating 01", "4 bars Minor jumpy ending 01", "8 bars Minor movement 01" })
    {
        SCOPED_TRACE (name);
        auto& progression = generator.getChordProgressionModel();
        progression.setFromCpsText (folder.getChildFile (juce::String (name) + ".cps").loadFileAsString(), true);

        PatchModel patch (model, generator);
        patch.setScript (script);
        generator.generatePatch (patch, progression.getCurrentSequence(), progression.getCurrentNotes());
        const auto file = patch.getMidiFile();
        ASSERT_GT (file.getNumTracks(), 0);

        EXPECT_EQ (builtInNotesOf (*file.getTrack (0)), builtInNotesOf (progression.getCurrentNotes()));
    }
}
