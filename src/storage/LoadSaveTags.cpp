/*
 * Derives browser tags for preset files. getTagsForFile loads a page file into a throwaway page
 * that has a host of its own, then joins three kinds of tags: the page's stored tags, tags derived
 * from the content of its active patterns (getContentTags), and a package tag read from the folder
 * layout (getPackageTag). getContentTags looks at the trigger type, the mode of each active
 * pattern and every step of those patterns, and adds exactly one tag from each "Contains/Without"
 * pair.
 */
#include "storage/LoadSave.h"

#include "base/TextUtilities.h"
#include "patterns/InputTransformer.h"
#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternPool.h"

namespace
{
/** The page host of a tag read: a pattern pool of its own and no page engine. A preset read into
    a page of the plug-in model would reset the engine and share its pool with the generation
    thread; this one touches nothing of the instance. */
class TagReaderHost : public PageHost
{
public:
    PatternPool& getPatternPool() override { return pool; }
    bool isLoading() const override { return false; }
    bool shouldReportChangeToHost() const override { return false; }
    int getInternalChangeNumber() const override { return 0; }
    void setInternalChangeNumber (int) override {}
    void releaseAllTriggeredPatterns() override {}
    void finishSequencePlayers() override {}
    void resetPlaybackPosition() override {}
    InputTransformer* getInputTransformer() override { return &transformer; }

private:
    PatternPool pool;
    InputTransformer transformer;
};

constexpr int tagReaderPageIndex = 42;

// Walks levelsUp parents up from file and returns that folder's name. It returns an empty string
// when the root is reached first. For /a/presets/Pack/x.pge, levelsUp 2 gives "presets", and
// levelsUp 0 gives "x.pge".
juce::String ancestorName (juce::File file, int levelsUp)
{
    for (int i = 0; i < levelsUp; ++i)
    {
        const auto parent = file.getParentDirectory();
        if (parent == file)
            return {};
        file = parent;
    }
    return file.getFileName();
}
} // namespace

// A page with no active patterns gets no tags. Otherwise the list holds a trigger tag (none for a
// trigger type other than 0 to 2), a pattern-count tag, and one tag from each of the pairs below.
juce::StringArray LoadSave::getContentTags (const PageModel& page)
{
    juce::StringArray tags;
    const auto activeIds = page.getActivePatterns (false);
    if (activeIds.isEmpty())
        return tags;

    switch (page.getPatternTriggerType())
    {
        case 0:
            tags.add ("Trigger:Single notes");
            break;
        case 1:
            tags.add ("Trigger:Chords (Restart)");
            break;
        case 2:
            tags.add ("Trigger:Chords (Sequence)");
            break;
        default:
            break;
    }
    tags.add (activeIds.size() == 1 ? "Patterns:One pattern group" : "Patterns:Many pattern groups ");

    // This counts every pattern of the page, not only the active ones.
    int needsScale = 0;
    for (const auto* pattern : page.getAllPatterns())
        if (pattern->needsOwnNoteHandling())
            ++needsScale;

    bool triplet = false, onlyChords = true, anyChord = false, strum = false;
    int stops = 0, octaveJumps = 0, volumeChanges = 0, melodicNotes = 0;
    auto& pool = page.getHost().getPatternPool();
    // An id the pool has no pattern for is skipped. If no active pattern is found, onlyChords
    // stays true.
    for (const auto id : activeIds)
    {
        const auto* pattern = pool.getPattern (id);
        if (pattern == nullptr)
            continue;
        triplet = triplet || pattern->isTripletLength();
        if (pattern->getMode() == 2)
            anyChord = true;
        else
            onlyChords = false;

        for (int i = 0; i < pattern->getLength(); ++i)
        {
            const auto* step = pattern->getStep (i);
            if (step == nullptr)
                continue;
            // A stop step only adds to the stop count; note fields are read only from note steps.
            // A velocity counts as a change when it is not exactly 1.0.
            if (step->isStop())
                ++stops;
            else if (step->isNote())
            {
                octaveJumps += step->getOctaveShift() != 0 ? 1 : 0;
                volumeChanges += step->getVelocity() != 1.0 ? 1 : 0;
                melodicNotes += step->getNoteValue() != 0 ? 1 : 0;
                strum = strum || step->getStrum() != 0;
            }
        }
    }

    tags.add (onlyChords ? "Patterns:Only chords" : (anyChord ? "Patterns:Mixed chords + melodic" : "Patterns:Only melodic"));
    tags.add (triplet ? "Rhythm:Contains triplets" : "Rhythm:Without triplets");
    tags.add (stops > 0 ? "Rhythm:Contains stop symbols" : "Rhythm:Without stop symbols");
    tags.add (volumeChanges > 0 ? "Rhythm:Contains volume changes" : "Rhythm:Without volume changes");
    tags.add (strum ? "Rhythm:Contains strum" : "Rhythm:Without strum");
    tags.add (octaveJumps > 0 ? "Melody:Contains octave jumps" : "Melody:Without octave jumps");
    tags.add (melodicNotes > 0 ? "Melody:Contains melodic notes" : "Melody:Without melodic notes");
    tags.add (needsScale > 0 ? "Melody:Needs a scale" : "Melody:Needs no scale");
    return tags;
}

// Returns an empty list when loadPageFile fails. Content and package tags are added only when the
// loaded page has active patterns.
juce::StringArray LoadSave::getTagsForFile (const juce::File& file, const juce::String& folder)
{
    juce::ignoreUnused (folder);

    // Made and released within the call: concurrent reads share nothing.
    TagReaderHost host;
    PageModel page (host, tagReaderPageIndex);
    page.setSilent (true);

    juce::StringArray tags;
    if (! loadPageFile (page, file, true, true))
        return tags;

    if (page.getTags().isNotEmpty())
        tags.addArray (splitToStringArray (page.getTags(), ",", true));

    if (! page.getActivePatterns (false).isEmpty())
    {
        tags.addArray (getContentTags (page));
        const auto package = getPackageTag (file);
        if (package.isNotEmpty())
            tags.add (package);
    }
    return tags;
}

// Compares the name case-sensitively with "presets". For a file, presets/Bass/x.pge and
// presets/Bass/Lead/x.pge both give "Package:Bass". For a directory, presets/Bass and
// presets/Bass/Lead also give "Package:Bass". Any other layout gives an empty string.
juce::String LoadSave::getPackageTag (const juce::File& file) const
{
    const juce::String presets ("presets");
    juce::String package;
    if (file.isDirectory())
    {
        if (ancestorName (file, 1) == presets)
            package = file.getFileName();
        else if (ancestorName (file, 2) == presets)
            package = ancestorName (file, 1);
    }
    else
    {
        if (ancestorName (file, 2) == presets)
            package = ancestorName (file, 1);
        else if (ancestorName (file, 3) == presets)
            package = ancestorName (file, 2);
    }
    return package.isEmpty() ? juce::String() : "Package:" + package;
}
