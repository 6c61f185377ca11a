/*
 * Checks a patch library text in two passes and returns the findings ordered by line. TextPass
 * walks the raw lines as the loader reads them. It honours PAUSE_READING and RESTART_READING, cuts
 * "//" comments and applies DEFINEs, and it splits patches at "---" and page sections at "Page ".
 * As it goes it tracks collection definitions, random draws, patch names and per-section run
 * state. checkLoadedPatches then loads the same text into the model's generator and checks the
 * patches it makes: their tags, sections, page blocks and target numbers. lint seeds TextPass with
 * every collection defined anywhere before running it, so that a late definition can be told from
 * a missing one.
 */
#include "LibraryLint.h"
#include "LibraryReport.h"

#include "base/ContainerText.h"
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchLibraryDefinitions.h"
#include "generation/PatchModel.h"
#include "generation/PatchPageScript.h"
#include "generation/PatchScriptActions.h"
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"

#include <map>
#include <set>

juce::String LibraryLint::Finding::toString() const
{
    juce::String out;
    if (line > 0)
        out << "line " << line << ": ";
    if (patch.isNotEmpty())
        out << "\"" << patch << "\": ";
    out << text << " [" << rule << "]";
    return out;
}

namespace
{
using Finding = LibraryLint::Finding;

// readStatement strips this prefix up to its "):" and marks the statement as an event statement;
// any condition must come before it.
constexpr const char* eventPrefix = "IfEventChordChange_(";

// A line starting with one of these goes to readRandomLine, which expects "KIND: collection, seed"
// after the first colon.
const juce::StringArray randomLineKinds{ "Action replaceWithRandomPatternFrom",
                                         "Action replaceMultiStringSlotWithRandomStringFrom" };

/** The most arguments an action reads (the action table bounds only the fewest for these). */
const std::map<juce::String, int> documentedMaximum{
    { "fillAreaWithRandomPatternFrom", 4 },
    { "pasteRandomPatternBeforePosition", 3 },
    { "pasteRandomPatternAfterPosition", 3 },
    { "pitchByUsingSlotData", 2 },
    { "randomizeVelocity", 4 },
    { "randomizeStrum", 5 },
    { "dontUseSameTriggerTwice", 3 },
    { "reduceToMaximumAmountOfNotes", 4 },
    { "reduceToRelativeMaximumAmountOfNotes", 4 },
    { "pitchNotes", 3 },
    { "transformScaleTriggersFromScaleAtoB", 3 },
    { "changeNotesViaPitchStrings", 11 },
    { "pitchCurveFromCollection", 5 },
    { "velocityRange", 4 },
    { "velocityCurveFromCollection", 7 },
    { "noteWalkAtEnd", 5 },
    { "changeSomeNotes", 6 },
    { "changeSomeNotesViaNoteString", 4 },
    { "addSomeNotes", 8 },
    { "resetNoteValues", 3 },
};

/** Condition prefixes that are tested (the event prefix is not a test). */
bool startsWithKnownCondition (const juce::String& statement)
{
    // A plain condition matches by prefix alone; a condition with a value also needs a colon
    // somewhere after it, since readStatement cuts the statement at the first colon.
    static const juce::StringArray plain{ "IfEmpty:", "IfHashCodeForChordsAndScaleIsSet:", "IfNoteLength16:", "IfNoteLength32:",
                                          "IfMonotonic:" };
    static const juce::StringArray withValue{ "IfNoteAverageBiggerThan_", "IfMaximumNoteRunLength_",
                                              "IfMultiStringSlotContainsSection_", "IfMultiStringSlotContainsData_" };
    for (const auto& prefix : plain)
        if (statement.startsWith (prefix))
            return true;
    for (const auto& prefix : withValue)
        if (statement.startsWith (prefix) && statement.containsChar (':'))
            return true;
    // The four temporary variables A to D, each with Equals_ and NotEquals_, give eight prefixes
    // such as "IfTmpVarAEquals_".
    for (const char* variable : { "A", "B", "C", "D" })
        for (const char* kind : { "Equals_", "NotEquals_" })
            if (statement.startsWith (juce::String ("IfTmpVar") + variable + kind) && statement.containsChar (':'))
                return true;
    return false;
}

// Underscore and hyphen count as word characters, so with a DEFINE name "X" the text "bass-X"
// counts as X inside a longer word.
bool isWordCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-';
}

/** The collection an action reads, or empty. */
juce::String collectionOfAction (const juce::String& name, const juce::StringArray& arguments, const juce::String& text)
{
    // Each action keeps its collection at a fixed argument position (fill: first, paste: second,
    // pitch curve: fifth, velocity curve: seventh); a missing argument reads as an empty string
    // from the StringArray, so no collection is checked.
    if (name == "appendRandomPatternFrom")
        return text.trim();
    if (name == "fillAreaWithRandomPatternFrom")
        return arguments[0].trim();
    if (name == "pasteRandomPatternBeforePosition" || name == "pasteRandomPatternAfterPosition")
        return arguments[1].trim();
    if (name == "pitchCurveFromCollection")
        return arguments[4].trim();
    if (name == "velocityCurveFromCollection")
        return arguments[6].trim();
    // A third argument such as "useCollection bassRuns" names the collection "bassRuns".
    if (name == "changeNotesViaPitchStrings" && arguments[2].contains ("useCollection"))
        return arguments[2].replace ("useCollection", "").trim();
    return {};
}

// Carries state from line to line: the current patch name and its line, whether a page section is
// open, whether the open section's result is kept between runs, and the collections defined so
// far. Findings go into the caller's vector, held by reference, which must outlive the pass.
class TextPass
{
public:
    explicit TextPass (std::vector<Finding>& out)
        : findings (out)
    {
    }

    // lineNumber is set before any line is skipped, so every finding carries the 1-based line of
    // the raw text. The pause markers are tested before the reading flag, so a paused region can
    // always be resumed. Comments are cut before the DEFINEs are applied; readLine gets the
    // substituted text, and the raw line for its messages.
    void run (const juce::String& libraryText)
    {
        const auto lines = juce::StringArray::fromLines (libraryText);
        bool reading = true;
        for (int i = 0; i < lines.size(); ++i)
        {
            const auto raw = lines[i].trim();
            lineNumber = i + 1;
            if (raw.isEmpty())
                continue;
            if (raw.startsWith ("PAUSE_READING"))
            {
                reading = false;
                continue;
            }
            if (raw.startsWith ("RESTART_READING"))
            {
                reading = true;
                continue;
            }
            if (! reading)
                continue;
            if (raw.startsWith ("---"))
            {
                endPatch();
                continue;
            }
            readLine (definitions.apply (raw.upToFirstOccurrenceOf ("//", false, false)).trim(), raw);
        }
        // Closes the last patch even when the text does not end with "---".
        endPatch();
        checkDefinitions (lines);
        for (const auto& [collection, uses] : randomDraws)
            if (uses.size() > 1)
                for (int k = 1; k < (int)uses.size(); ++k)
                    add ("shared-collection", uses[(size_t)k].first, uses[(size_t)k].second,
                         "the collection \"" + collection + "\" is drawn by another random line too (line "
                             + juce::String (uses[0].first) + ")");
    }

private:
    void add (const juce::String& rule, int line, const juce::String& patch, const juce::String& text)
    {
        findings.push_back ({ rule, line, patch, text });
    }

    // defined holds only the collections defined on the lines read so far; everDefined, filled
    // from the whole text, decides between "above its definition" and "never defined".
    void useCollection (const juce::String& name, const juce::String& how)
    {
        if (defined.count (name) == 0)
            add ("collection-order", lineNumber, patchName,
                 how + " \"" + name + "\" " + (everDefined.count (name) != 0 ? "above its definition" : "that is never defined"));
    }

    // The order of the tests matters. DEFINE, Default, collection and random lines are handled
    // wherever they stand; Name, Page and the property keys come next. Any other line is a script
    // statement only inside a page section.
    void readLine (const juce::String& line, const juce::String& raw)
    {
        if (line.isEmpty())
            return;
        if (line.startsWith ("DEFINE"))
        {
            // "DEFINE X: value" gives the name X and the trimmed text after the first colon; the
            // DEFINE takes effect from the next line on, and a later DEFINE of the same name moves
            // its recorded line.
            const auto rest = line.fromFirstOccurrenceOf ("DEFINE", false, false);
            const auto name = rest.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = rest.fromFirstOccurrenceOf (":", false, false).trim();
            definitions.define (name, value);
            definitionLines[name] = lineNumber;
            return;
        }
        if (line.startsWith ("Default "))
            return;
        // Only the name before the first comma counts as defined; the entry itself is not checked.
        if (line.startsWith ("String for collection:"))
        {
            defined.insert (line.fromFirstOccurrenceOf ("String for collection:", false, false)
                                .upToFirstOccurrenceOf (",", false, false)
                                .trim());
            return;
        }
        // For "Collection for collection: TARGET, SOURCE" the source is checked before the target
        // is marked as defined, so a collection that includes itself on its first line is
        // reported.
        if (line.startsWith ("Collection for collection:"))
        {
            const auto rest = line.fromFirstOccurrenceOf ("Collection for collection:", false, false);
            useCollection (rest.fromFirstOccurrenceOf (",", false, false).trim(), "the included collection");
            defined.insert (rest.upToFirstOccurrenceOf (",", false, false).trim());
            return;
        }
        for (const auto& kind : randomLineKinds)
            if (line.startsWith (kind))
            {
                readRandomLine (line);
                return;
            }
        if (line.startsWith ("Spawn collection:"))
        {
            useCollection (line.fromFirstOccurrenceOf (":", false, false).trim(), "\"Spawn collection:\" uses");
            return;
        }
        if (line.startsWith ("Spawn loop:") || line.startsWith ("Tags for name:"))
            return;
        // Only the name and its line are kept here; endPatch compares the name with earlier ones.
        if (line.startsWith ("Name:"))
        {
            patchName = line.fromFirstOccurrenceOf (":", false, false).trim();
            patchNameLine = lineNumber;
            return;
        }
        // The run-dependent uses of the previous section are settled before the new section
        // starts.
        if (line.startsWith ("Page "))
        {
            endSection();
            inSection = true;
            return;
        }
        for (const char* property : { "Velocity:", "Pitch:", "Input:" })
            if (line.startsWith (property))
            {
                if (! inSection)
                    add ("property-outside-page", lineNumber, patchName,
                         juce::String ("\"") + property + "\" above the first page section has no effect");
                return;
            }
        for (const char* key : { "Tags:", "Additional tags:", "NumberOfBeats:", "Type:" })
            if (line.startsWith (key))
                return;
        // Outside a page section every remaining line is unknown; inside one it is parsed as a
        // statement.
        if (! inSection)
        {
            add ("unknown-statement", lineNumber, patchName, "a line outside any page section that nothing reads: " + raw);
            return;
        }
        readStatement (line);
    }

    // A "THEN" is reported, but the text before it is still checked. After the first comma only
    // digits and '-' may follow: "drums, 12" passes, while "drums" and "drums, x" do not. The draw
    // is recorded even when the arguments are faulty.
    void readRandomLine (const juce::String& line)
    {
        if (line.contains ("THEN"))
            add ("random-then", lineNumber, patchName, "\"THEN\" on a random line");
        const auto arguments = line.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("THEN", false, false);
        const auto name = arguments.upToFirstOccurrenceOf (",", false, false).trim();
        if (! arguments.containsChar (',') || name.isEmpty()
            || ! arguments.fromFirstOccurrenceOf (",", false, false).trim().containsOnly ("-0123456789")
            || arguments.fromFirstOccurrenceOf (",", false, false).trim().isEmpty())
            add ("argument-count", lineNumber, patchName, "a random line takes a collection and a seed: " + line);
        useCollection (name, "the random line draws from");
        randomDraws[name].push_back ({ lineNumber, patchName });
    }

    // Section-level keys and any statement containing SelectJustOne are accepted unchecked.
    void readStatement (juce::String statement)
    {
        static const juce::StringArray sectionKeys{ "Preset data:", "EnhanceWithAutoGeneratedTagsAfterActions",
                                                    "EventFilterReset",
                                                    "EventFilterProbability:", "EventFilterMaxNumberOfEvents:" };
        for (const auto& key : sectionKeys)
            if (statement.startsWith (key))
                return;
        if (statement.contains ("SelectJustOne"))
            return;

        // Conditions first, then at most one event prefix.
        bool eventStatement = false;
        // Peels the conditions off the front one by one, so "IfEmpty: IfMonotonic: Action x"
        // becomes "Action x" after two rounds. An event prefix ends the loop, and an "If" right
        // after it is reported, because it would not be tested.
        for (;;)
        {
            statement = statement.trim();
            if (statement.startsWith (eventPrefix))
            {
                // "IfEventChordChange_(1,2,3): Action …" passes; it needs "):" and at least three
                // comma-separated values inside the parentheses.
                const int close = statement.indexOf ("):");
                if (close < 0
                    || splitToStringArray (statement.substring (juce::String (eventPrefix).length(), close), ",", false).size()
                           < 3)
                {
                    add ("argument-count", lineNumber, patchName,
                         "\"IfEventChordChange_(\" takes at least three numbers and \"):\"");
                    return;
                }
                eventStatement = true;
                statement = statement.substring (close + 2).trim();
                if (statement.startsWith ("If"))
                {
                    add ("condition-after-event", lineNumber, patchName,
                         "a condition after \"IfEventChordChange_(\" is not tested: write it before the event prefix");
                    return;
                }
                break;
            }
            if (startsWithKnownCondition (statement))
            {
                statement = statement.fromFirstOccurrenceOf (":", false, false);
                continue;
            }
            if (statement.startsWith ("If"))
            {
                add ("unknown-condition", lineNumber, patchName,
                     "no such condition: " + statement.upToFirstOccurrenceOf (":", true, false));
                return;
            }
            break;
        }

        // A section marked here may use currentRunNumberOfSteps, since its result is not kept
        // between runs.
        if (statement.contains ("IfHashCodeForChordsAndScaleIsSet:") || eventStatement)
            sectionKeepsNoResult = true;
        if (! eventStatement && statement.contains ("eventPosition"))
            add ("run-dependent", lineNumber, patchName, "an event variable outside an event statement");
        // These uses are judged only in endSection, because a later statement of the same section
        // may still mark it.
        if (! eventStatement && statement.contains ("currentRunNumberOfSteps"))
            runStepUses.push_back (lineNumber);

        // Parts are split at "THEN"; each part must be an action or one of the setters skipped
        // below.
        const auto parts = statement.contains ("THEN") ? juce::StringArray::fromTokens (statement.replace ("THEN", "`"), "`", {})
                                                       : juce::StringArray (statement);
        for (auto part : parts)
        {
            part = part.trim();
            if (part.isEmpty())
                continue;
            if (part.contains ("Action target") || part.contains ("setArpType") || part.contains ("setEventPosition")
                || part.contains ("setTmpVar"))
                continue;
            if (part.contains ("Action "))
                readAction (part);
            else
                add ("unknown-statement", lineNumber, patchName, "a statement part that nothing reads: " + part);
        }
    }

    // The name runs from after "Action " to the first colon; the interpreter's action table
    // decides whether it is known.
    void readAction (const juce::String& part)
    {
        const auto rest = part.replace ("Action ", "");
        const auto name = rest.upToFirstOccurrenceOf (":", false, false).trim();
        const auto text = rest.fromFirstOccurrenceOf (":", false, false).trim();
        const auto* action = PatchScriptActions::findAction (name);
        if (action == nullptr)
        {
            add ("unknown-action", lineNumber, patchName, "no action \"" + name + "\"");
            return;
        }
        // A valid random source also marks the section as not kept between runs.
        if (name == "setRndSource")
        {
            if (text == "RND_NAME" || text == "RND_CHORDS" || text == "RND_CHORDS_AND_NAME")
                sectionKeepsNoResult = true;
            else
                add ("argument-count", lineNumber, patchName, "setRndSource takes RND_NAME, RND_CHORDS or RND_CHORDS_AND_NAME");
            return;
        }
        if (name == "setPatternNoteLength" && text != "LENGTH_SIXTEENTH" && text != "LENGTH_THIRTYSECOND")
        {
            add ("argument-count", lineNumber, patchName, "setPatternNoteLength takes LENGTH_SIXTEENTH or LENGTH_THIRTYSECOND");
            return;
        }
        // Text-form actions take their whole text as one argument; only an empty text is reported
        // (noOperation is allowed to be empty).
        if (action->form == PatchScriptActions::ArgumentForm::text)
        {
            if (text.isEmpty() && name != "noOperation")
                add ("argument-count", lineNumber, patchName, "\"" + name + "\" without its argument");
            if (name == "appendRandomPatternFrom")
                useCollection (text, "\"" + name + "\" draws from");
            return;
        }
        if (text.contains ("tmpVar"))
            return; // a variable's value may hold commas of its own
        // The split's last flag is set only for quoted-list actions.
        const auto arguments = splitToStringArray (text, ",", action->form == PatchScriptActions::ArgumentForm::quotedList);
        // The table's maximum can be overridden by documentedMaximum, and a negative maximum means
        // no upper bound. With a minimum of 2 the message ends "2 to 4", "2 or more", or just "2"
        // when the maximum equals the minimum.
        int most = action->maxArguments;
        if (const auto found = documentedMaximum.find (name); found != documentedMaximum.end())
            most = found->second;
        if (arguments.size() < action->minArguments || (most >= 0 && arguments.size() > most))
        {
            add ("argument-count", lineNumber, patchName,
                 "\"" + name + "\" with " + juce::String (arguments.size()) + " argument(s); it takes "
                     + juce::String (action->minArguments)
                     + (most == action->minArguments ? juce::String()
                        : most < 0                   ? juce::String (" or more")
                                                     : " to " + juce::String (most)));
            return;
        }
        // A collection is checked only once the argument count has passed.
        if (const auto collection = collectionOfAction (name, arguments, text); collection.isNotEmpty())
            useCollection (collection, "\"" + name + "\" draws from");
    }

    // Reports the recorded uses unless the section was marked, then resets both for the next
    // section.
    void endSection()
    {
        if (! sectionKeepsNoResult)
            for (auto line : runStepUses)
                add ("run-dependent", line, patchName,
                     "\"currentRunNumberOfSteps\" in a section whose result is kept between runs (it holds no event "
                     "statement, no \"IfHashCodeForChordsAndScaleIsSet:\" and no \"setRndSource\")");
        runStepUses.clear();
        sectionKeepsNoResult = false;
    }

    // The first definition of a name is remembered; each later one is reported and cites it.
    // Clearing patchName and inSection makes lines before the next "Page " count as outside any
    // section.
    void endPatch()
    {
        endSection();
        if (patchName.isNotEmpty())
        {
            if (const auto found = nameLines.find (patchName); found != nameLines.end())
                add ("duplicate-name", patchNameLine, patchName,
                     "the name of another definition (line " + juce::String (found->second) + ")");
            else
                nameLines[patchName] = patchNameLine;
        }
        patchName = {};
        inSection = false;
    }

    // Checks each DEFINE name in three ways: an empty name; the name inside another name or inside
    // any value, its own value included; and the name inside a longer word on any non-DEFINE raw
    // line, paused lines and comments among them.
    void checkDefinitions (const juce::StringArray& lines)
    {
        const auto entries = definitions.entries();
        for (const auto& [name, value] : entries)
        {
            juce::ignoreUnused (value);
            // The line of the last DEFINE of this name.
            const int at = definitionLines[name];
            if (name.isEmpty())
            {
                add ("define-substring", at, {}, "a DEFINE without a name");
                continue;
            }
            for (const auto& [otherName, otherValue] : entries)
            {
                if (otherName != name && otherName.contains (name))
                    add ("define-substring", at, {},
                         "the DEFINE name \"" + name + "\" is part of the name \"" + otherName + "\"");
                if (otherValue.contains (name))
                    add ("define-substring", at, {},
                         "the DEFINE name \"" + name + "\" occurs in the value of \"" + otherName + "\"");
            }
            for (int i = 0; i < lines.size(); ++i)
            {
                const auto line = lines[i].trim();
                if (line.startsWith ("DEFINE"))
                    continue;
                // An edge counts only when the name's own edge character is a word character, so a
                // name such as "{X}" directly after a letter is not reported; each line reports a
                // name at most once.
                for (int k = line.indexOf (name); k >= 0; k = line.indexOf (k + 1, name))
                {
                    const bool before = k > 0 && isWordCharacter (line[k - 1]) && isWordCharacter (name[0]);
                    const bool after = k + name.length() < line.length() && isWordCharacter (line[k + name.length()])
                                       && isWordCharacter (name.getLastCharacter());
                    if (before || after)
                    {
                        add ("define-substring", i + 1, {}, "the DEFINE name \"" + name + "\" occurs inside a longer word");
                        break;
                    }
                }
            }
        }
    }

    std::vector<Finding>& findings;
    int lineNumber = 0;
    PatchLibraryDefinitions definitions;
    std::map<juce::String, int> definitionLines;
    // everDefined is filled by lint before run; defined grows line by line.
    std::set<juce::String> defined, everDefined;
    // Collection name to the (line, patch) of each random line that draws from it, in text order.
    std::map<juce::String, std::vector<std::pair<int, juce::String>>> randomDraws;
    // Name to the line of its first definition.
    std::map<juce::String, int> nameLines;
    juce::String patchName;
    int patchNameLine = 0;
    bool inSection = false;
    // Set by an event statement, a hash condition or a valid setRndSource in the current section.
    bool sectionKeepsNoResult = false;
    std::vector<int> runStepUses;

    // Lets lint set everDefined before calling run.
    friend std::vector<Finding> LibraryLint::lint (PluginModel&, const juce::String&);
};

/** The collections a text defines anywhere, for telling "above its definition" from "never". */
std::set<juce::String> collectionsDefinedIn (const juce::String& text)
{
    std::set<juce::String> names;
    // Reads every line, paused ones included, without applying DEFINEs; it takes the name before
    // the first comma of both definition kinds.
    for (const auto& l : juce::StringArray::fromLines (text))
    {
        const auto line = l.trim();
        for (const char* key : { "String for collection:", "Collection for collection:" })
            if (line.startsWith (key))
                names.insert (line.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf (",", false, false).trim());
    }
    return names;
}

void checkLoadedPatches (PluginModel& model, const juce::String& libraryText, std::vector<Finding>& findings)
{
    auto& generator = model.getGeneratorModel();
    generator.loadPatchLibraryFromText (libraryText);
    generator.applyAutomaticTagsFromNames();
    generator.applyAutomaticSoundsFromNames();
    std::set<juce::String> reported;
    auto add = [&] (const juce::String& rule, const PatchModel& patch, const juce::String& text)
    {
        // Spawned copies repeat their definition's faults: one finding per definition.
        if (reported.insert (rule + "|" + patch.getBaseName() + "|" + text).second)
            findings.push_back ({ rule, 0, patch.getName(), text });
    };

    // What the loader cut to its bounds.
    for (const auto& problem : generator.getLibraryProblems())
        findings.push_back ({ "bounds", 0, {}, problem });

    for (auto* patch : generator.getPatches())
    {
        // The name found no tag or no preview sound; the message names whichever is missing, the
        // tag first.
        if (patch->getTags().isEmpty() || patch->getSoundName().isEmpty())
            add ("name-keywords", *patch,
                 juce::String ("the name gives ") + (patch->getTags().isEmpty() ? "no tag" : "no preview sound")
                     + ": use the tag and sound words (bass, chords, arpeggio, melody, pluck, pad, ...)");
        // A part made for a metre of three carries its tag, so that the tag filter finds it.
        const auto words = LibraryReport::wordsOf (patch->getBaseName());
        // wordsOf tells whether the base name is named for 3/4 or for 6/8; each such name needs
        // the matching tag.
        for (const auto& [named, tag] : { std::pair{ words.waltz, "3/4" }, std::pair{ words.sixEight, "6/8" } })
            if (named && ! patch->getTags().contains (tag))
                add ("metre-tag", *patch, juce::String ("a part named for ") + tag + " without the tag \"" + tag + "\"");
        const auto& sections = patch->getPageScripts();
        if (sections.size() != 1)
            add ("page-sections", *patch, juce::String (sections.size()) + " page sections; a patch has one");
        for (auto* section : sections)
        {
            const auto& text = section->scriptText;
            // Counts the non-overlapping marker occurrences and, separately, the accepted
            // container entries that decode to non-empty data; both must be exactly 1. For
            // example, two markers with one decoding entry gives a finding and skips the target
            // check.
            int markers = 0;
            for (int k = text.indexOf ("wkqs"); k >= 0; k = text.indexOf (k + 4, "wkqs"))
                ++markers;
            int decoding = 0;
            for (auto& entry :
                 filterContainerEntries (splitContainerText (text, getPresetsFolder()), LoadSave::getAcceptedContainerTags()))
                decoding += decodeContainer (entry.getBlock()).isNotEmpty() ? 1 : 0;
            if (markers != 1 || decoding != 1)
            {
                add ("page-block", *patch,
                     "page section " + juce::String (section->sectionIndex + 1) + " holds " + juce::String (markers)
                         + " page block(s), " + juce::String (decoding) + " that decode(s); it needs exactly one");
                continue;
            }

            // Every "Action target: n" must name an active pattern of the section's page.
            PageModel page (model, PatchPageScript::scratchPageIndex);
            // The section's page block is pasted into a scratch page, so that the target numbers
            // are checked against the patterns the page really has.
            model.getLoadSave().pasteContainerText (page, PatchPageScript::findPageBlock (text), false);
            for (const auto& line : juce::StringArray::fromLines (text))
                for (auto part : juce::StringArray::fromTokens (line.replace ("THEN", "`"), "`", {}))
                    if (part.contains ("Action target"))
                    {
                        // A number that does not parse reads as 0 and is then checked like any
                        // other.
                        const int n = part.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
                        if (page.getActivePattern (n) == nullptr)
                            add ("target", *patch,
                                 "\"Action target: " + juce::String (n) + "\" names no active pattern of the page");
                    }
        }
    }
}
} // namespace

// The text findings come first, then those of the loaded patches.
std::vector<LibraryLint::Finding> LibraryLint::lint (PluginModel& model, const juce::String& libraryText)
{
    std::vector<Finding> findings;
    TextPass pass (findings);
    pass.everDefined = collectionsDefinedIn (libraryText);
    pass.run (libraryText);
    checkLoadedPatches (model, libraryText, findings);
    std::stable_sort (findings.begin(), findings.end(),
                      [] (const Finding& a, const Finding& b)
                      { return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line); });
    return findings;
}
