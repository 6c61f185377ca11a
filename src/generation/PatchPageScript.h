#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class GeneratorHost;
class GeneratorModel;
class PageModel;
class PatchModel;

/**
    One page section of a patch script: the statements that turn the section's preset page into
    the page the patch plays, run on a scratch page of the script's own (never on the plug-in's
    pages). The result is kept as "dwp1" container text, which the patch pastes onto a plug-in
    page when it is applied.

    A run is deterministic: its random draws are seeded from the patch's display name and the
    section index (or, on request, from the chords-and-scale hash). A section that reads nothing
    chord-dependent keeps its result, and later generations reuse it without running again.

    Threads: a run happens on the thread that generates the patch (one generation at a time).
    The script keeps one scratch page for its whole life and resets it for every run, so the
    pattern pool does not grow with generations.
*/
class PatchPageScript
{
public:
    static constexpr int scratchPageIndex = 424242;

    PatchPageScript (PatchModel& patch, int sectionIndex, const juce::String& scriptText);
    ~PatchPageScript();

    /** Runs the section (nothing when the result may be reused) and leaves the page it made in
        resultText. */
    void run();

    /** The last block of page data ("dwp1" or "lyp1") in the text that decodes, cleaned; empty
        when there is none. Pages take one block: several blocks would be offered as preset files. */
    static juce::String findPageBlock (const juce::String& text);

    /** Reads the page the last run produced (resultText) into the page, as pasting resultText
        would, without decoding and parsing it again. False when there is no result yet. */
    bool pasteResultOnto (PageModel& page);

    PatchModel& getPatch() const noexcept { return patch; }
    GeneratorHost& getHost() const noexcept { return host; }
    GeneratorModel& getGeneratorModel() const noexcept { return generatorModel; }
    PageModel* getScratchPage() const noexcept { return scratchPage.get(); }

    /** Container text ("dwp1") of the page the last run produced. */
    juce::String resultText;
    /** Octaves from the section's "Pitch:" line. */
    int pitch = 0;
    /** The section's "Velocity:" value. */
    juce::String velocity{ "fixed 100" };
    /** The section's "Input:" value. */
    juce::String input{ "chords" };
    /** The result can be reused without running the section again. */
    bool keepResult = false;
    /** Position of the section in the patch (0 for the first); part of the random seed. */
    const int sectionIndex;
    /** The section text, from its "Page " line on. */
    const juce::String scriptText;

private:
    /** Makes the scratch page on the first run, else resets it to the state of a new page. */
    void prepareScratchPage();

    PatchModel& patch;
    GeneratorHost& host;
    GeneratorModel& generatorModel;
    std::unique_ptr<PageModel> scratchPage;
    /** The section's preset page, parsed on the first run: the section text never changes. */
    std::unique_ptr<juce::XmlElement> presetPage;
    bool presetPageParsed = false;
    /** The element resultText was encoded from. */
    std::unique_ptr<juce::XmlElement> resultPage;
    /** The scratch page still holds what resultPage was written from: a paste copies the models. */
    bool resultOnScratchPage = false;

    JUCE_DECLARE_NON_COPYABLE (PatchPageScript)
};
