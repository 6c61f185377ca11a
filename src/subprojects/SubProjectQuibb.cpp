/*
 * Fills every slot of the host's current page with a random rhythm pattern, shaped by the eight
 * parameters set up in the constructor. generate reads all parameter values once, then for each
 * slot draws a length and a hit count, writes an even rhythm through a ScratchPageHolder, and
 * applies the optional velocity, thinning, note-length and offbeat steps through PatternActions.
 * The two static helpers turn the note type into ticks per step and force a drawn length to the
 * chosen length option. The generating flag is true only while generate runs, and the checksum is
 * stored after it has been cleared.
 */
#include "subprojects/SubProjectQuibb.h"

#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"
#include "subprojects/ScratchPageHolder.h"
#include "subprojects/SubProjectHost.h"

namespace
{
constexpr int textBoxRight = 2; // the framework's slider text box on the right
// Used by the sliders that show no value box beside them.
constexpr int textBoxNone = 0;
} // namespace

// The widgets sit in two columns at x 48 and 347, in rows at y 69, 138, 207 and 276, inside the
// 900 by 465 editor set below.
SubProjectQuibb::SubProjectQuibb (SubProjectHost& hostToUse)
    : SubProject (hostToUse),
      velocity (*this, "velocity", "Velocity range", 200, 25, 347, 69, true, 0.0, 1.0, 0.0, "slider", "", textBoxNone),
      maxLength (*this, "maxLength", "Max rhythm length", 200, 25, 48, 69, true, 3, 16, 12, "slider", "", textBoxRight),
      offBeatProbability (*this, "offBeatProbability", "Offbeat probability", 200, 25, 347, 138, true, 0.0, 1.0, 0.0, "slider",
                          "", textBoxNone),
      lengthType (*this, "lengthType", "Length options", 200, 25, 347, 276, true,
                  { "All", "Only even", "Only four to the floor" }, "All", "combobox"),
      noteDuration (*this, "noteDuration", "Note duration", 200, 25, 48, 207, true, 1, 16, 2, "slider", "", textBoxRight),
      deterministic (*this, "deterministic", "Input mapping", 200, 25, 48, 276, true,
                     { "Always same output", "Randomize output each time" }, "Always same output", "combobox"),
      noteLength (*this, "noteLength", "Note type", 200, 25, 48, 138, true,
                  { "1/8", "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T" }, "1/16", "combobox"),
      dropOutFactor (*this, "dropOutFactor", "Thin out factor", 200, 25, 347, 207, true, 0.0, 0.5, 0.0, "slider", "", textBoxNone)
{
    editorWidth = 900;
    editorHeight = 465;
    pageViewShowRaster = 0;
    pageViewWanted = 1;
    pageViewShowSwing = 1;
    engineTickMode = 1;
    putLabelsBelow();
}

SubProjectQuibb::~SubProjectQuibb()
{
    deleteComponent();
}

// Exact matches only, so "1/16" and any unknown text fall through to 24.
int SubProjectQuibb::ticksPerStepOf (const juce::String& noteType)
{
    if (noteType == "1/8")
        return 48;
    if (noteType == "1/8 T")
        return 32;
    if (noteType == "1/16 T")
        return 16;
    if (noteType == "1/32")
        return 12;
    if (noteType == "1/32 T")
        return 8;
    return 24;
}

// Example for "Only even": a drawn length of 5 becomes 6, and 6 stays 6.
int SubProjectQuibb::applyLengthOption (const juce::String& option, int length, int maxLengthValue, bool triplet)
{
    if (option == "All")
        return length;
    if (option == "Only even")
        return length % 2 != 0 ? length + 1 : length;

    // "Only four to the floor"
    if (triplet)
        return length <= 3 ? 3 : (length <= 6 ? 6 : 12);
    if (maxLengthValue < 8)
        return 4;
    // Below a maximum of 16, the remainder is taken modulo 2, so only 4 or 8 can result. At 16 or
    // more it is taken modulo 3, which also allows 16. For example, a maximum of 12 and a length
    // of 7 give 7 % 2 = 1, so 8.
    const int m = length % (maxLengthValue >= 16 ? 3 : 2);
    return m == 0 ? 4 : (m == 1 ? 8 : 16);
}

void SubProjectQuibb::generate()
{
    // The pages are a running generation's until it has ended.
    getHost().stopPageGeneration();
    // Stays true for the whole fill so that isGenerating reports the running generation.
    generating = true;

    const double velocityRange = velocity.getValue();
    const int maxLengthValue = maxLength.getValue();
    const double offBeat = offBeatProbability.getValue();
    const auto lengthOption = lengthType.getValue();
    const int duration = noteDuration.getValue();
    const bool isDeterministic = deterministic.getValue() != "Randomize output each time";
    const auto noteType = noteLength.getValue();
    const double thinOut = dropOutFactor.getValue();
    const int ticksPerStep = ticksPerStepOf (noteType);
    // Any note type containing "T" counts as a triplet; this affects the length option and the
    // offbeat shift.
    const bool triplet = noteType.contains ("T");

    auto& pages = getHost().getPageHost();
    // Created before the page check and released only at the very end, so it spans the whole
    // generation even when there is no current page.
    auto holder = std::make_unique<ScratchPageHolder> (pages);

    if (auto* page = getHost().getCurrentPage())
    {
        page->reset (false, false);

        if (page->getPatternTriggerType() != 0)
            page->setPatternTriggerType (0); // releases the triggered patterns and ends the sequence players

        // A fixed factor makes the choice among the patterns reproducible; -1 lets it vary each
        // time.
        page->setDeterministicFactor (isDeterministic ? 1234 : -1);

        juce::Random random; // seeded from the system: every generation is a new rhythm set
        // With a maximum of 12, k is 10, so r + 3 covers 3 … 12. A maximum of 2 or less gives 0.
        const int k = maxLengthValue > 2 ? maxLengthValue - 2 : 0;

        for (int i = 0; i < PageModel::numSlots; ++i)
        {
            auto* pattern = page->getPattern (i);
            // Drawn before the null check so that the random stream advances once per slot,
            // whether or not a pattern exists there.
            const int r = PatternActions::drawBelow (random, k);
            if (pattern == nullptr)
                continue;

            // Slot 0 always gets the full maximum length; only the other slots use the drawn
            // value.
            int length = i == 0 ? maxLengthValue : r + 3;
            length = applyLengthOption (lengthOption, length, maxLengthValue, triplet);

            // The hit count lies in 1 … length - 1. For example, a length of 8 gives 1 to 7 hits.
            const int hits = PatternActions::drawBelow (random, length - 1) + 1;
            holder->writeEvenRhythm (*pattern, length, hits);
            pattern->setRepeat (-2);

            PatternActions actions (&pages, pattern, -1);
            if (velocityRange != 0.0)
            {
                actions.randomizeVelocities (velocityRange, 1.0, velocityRange, 1.0);
                actions.normalizeVelocities();
            }
            if (thinOut != 0.0)
            {
                // Thinning runs only if it would remove at least one note and leave at least one.
                // For example, 5 hits at 0.3 give t = 1, so 4 notes remain. 3 hits at 0.3 give t =
                // 0, so nothing is thinned.
                const int t = (int)(hits * thinOut);
                if (t != 0 && hits - t >= 1)
                    actions.thinOutNotes (0.0, thinOut, true);
            }
            if (duration != 1)
            {
                // Stops are removed first so that limitNoteLength works on the notes themselves; a
                // duration of 1 leaves the pattern untouched.
                actions.removeStops();
                actions.limitNoteLength (duration);
            }
            const double u = random.nextDouble();
            // u lies in [0, 1), so a probability of 0 never shifts. The shift is an eighth, or a
            // triplet eighth, in steps: 1/16 (24 ticks) gives 2, 1/32 gives 4, 1/8 T (32) gives 1,
            // and 1/32 T (8) gives 4.
            if (offBeat > u)
                actions.rotateSteps (triplet ? 32 / ticksPerStep : 48 / ticksPerStep);

            // Set last, after every step that edits the pattern's steps.
            pattern->setNoteLength (ticksPerStep);
        }
    }

    generating = false;
    // Called after generating is cleared, so the stored checksum belongs to the finished pages.
    storeChecksumAfterGenerate();
    holder.reset();
}
