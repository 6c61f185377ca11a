#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

class GeneratorHost;
class GeneratorModel;
class PageModel;
class PatchModel;
class PatternActions;
class PatternModel;

/**
    What one run of a page section works on and the actions change: the scratch page, the target
    (a pattern editor bound to one pattern of the page), the six pattern-text slots, the
    multi-string slot, the run's random generator and the keep flag.

    The generator is the framework's, seeded from a text: the text's hash code seeds it, its next
    integer gives the derived seed (0 … 99990), and the generator is seeded again with that.
    Absolute values are taken in 64 bits, so no hash and no draw makes a negative index.
*/
class PageScriptRun
{
public:
    static constexpr int numSlots = 6;
    static constexpr int seedModulus = 99991;

    PageScriptRun (PatchModel& patch, PageModel& page, int sectionIndex);
    ~PageScriptRun();

    /** Seeds random from the text, returns the derived seed and leaves random seeded with it. */
    static int deriveSeed (juce::Random& random, const juce::String& seedText);
    /** Reseeds the run's generator from the text; returns the derived seed. */
    int reseed (const juce::String& seedText) { return deriveSeed (random, seedText); }
    /** The absolute value of the generator's next integer modulo n (n > 0). */
    int drawIndex (int n);
    /** An entry of the named collection drawn with the run's generator; empty (and no draw) when
        there is no such collection or it has no entries. */
    juce::String pickFrom (const juce::String& collectionName);

    PatternModel* getTargetPattern() const;
    /** Discards the target; the n-th active pattern of the page (from 1) becomes the new one. */
    void selectTarget (int n);

    /** The steps of the target pattern that cover the generated run (0 … 512); reading it makes
        the result run-dependent. */
    int currentRunNumberOfSteps();
    /** "RND_NAME", "RND_CHORDS" or "RND_CHORDS_AND_NAME": reseeds and gives the target the new
        seed (nothing when the hash is needed and 0) and clears keep; other values do nothing. */
    void setRndSource (const juce::String& source);
    /** In developer mode: notes the library lines of a collection text in the patch. */
    void noteDeveloperInfo (const juce::String& text);

    juce::String& slot (int index);

    PatchModel& patch;
    GeneratorModel& generator;
    GeneratorHost& host;
    PageModel& page;
    const int sectionIndex;

    juce::Random random;
    /** The seed every target made by "Action target" starts with. */
    int derivedSeed = 0;
    std::unique_ptr<PatternActions> target;
    std::array<juce::String, numSlots> slots;
    juce::String multiStringSlot;
    /** The result does not depend on the run's chords and may be reused. */
    bool keep = true;

    JUCE_DECLARE_NON_COPYABLE (PageScriptRun)
};

/** The vocabulary of "Action" statement parts: one table of names, argument forms and counts,
    and what each does to the target pattern. */
namespace PatchScriptActions
{
enum class ArgumentForm
{
    /** The whole argument text is the one argument; no count is checked. */
    text,
    /** A comma list. */
    list,
    /** A comma list in which commas inside double quotes do not split (the quotes stay). */
    quotedList
};

struct Action
{
    const char* name;
    ArgumentForm form;
    /** List forms: the fewest and the most arguments (-1: no upper bound). */
    int minArguments;
    int maxArguments;
    /** Called with a target pattern and an accepted argument count. */
    void (*perform) (PageScriptRun& run, const juce::String& text, const juce::StringArray& arguments);
};

/** Every action, in the order the names are tested. */
const std::vector<Action>& getActions();
/** The action of that exact name, or null. */
const Action* findAction (const juce::String& name);

/** Runs an action part ("Action name: arguments") on the run's target. Nothing happens without a
    target, for an unknown name or for an argument count the action does not take. */
void runActionPart (PageScriptRun& run, const juce::String& part);
} // namespace PatchScriptActions
