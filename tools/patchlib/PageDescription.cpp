/*
 * Converts a page between its stored XML form and a line-based text description of "key: value"
 * lines, where page settings come first and each "pattern" line opens a block for one slot.
 * Reading runs in two passes: parse() checks the whole text and sorts the values into the page map
 * and pattern blocks, then applyPage() and applyPattern() convert and store them. Writing leaves
 * out every value that equals the default the reading side assumes, so an omitted key reads back
 * as the same value. decode() only hands out a description after reading it back gives the same
 * page XML.
 */
#include "PageDescription.h"

#include "base/ContainerText.h"
#include "core/PluginModel.h"
#include "harmony/ScaleModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/StoredAttributes.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace
{
//==============================================================================
// Names of values. A value without a name is written and read as a decimal number.

struct Named
{
    // The number stored in the model; one value can have at most one name here, and nameOf takes
    // the first entry that matches.
    int value;
    const char* name;
};

using NameTable = std::vector<Named>;

const NameTable triggerNames{ { 0, "notes" }, { 1, "chords" }, { 2, "sequence" } };
const NameTable arpNames{ { 0, "constant-direction" }, { 1, "octave-cycle" } };
const NameTable yesNoNames{ { 0, "no" }, { 1, "yes" } };
// Only the two negative repeat values have names; any other repeat is written and read as a plain
// number.
const NameTable repeatNames{ { -2, "forever" }, { -1, "once-then-silent" } };

const NameTable modeNames{ { 1, "input" },           { 2, "chord" },
                           { 3, "scale" },           { 4, "scale-safe" },
                           { 5, "input-and-scale" }, { 6, "input-and-scale-safe" },
                           { 7, "bass-and-scale" },  { 8, "bass-and-scale-safe" } };

// Values are step lengths as the pattern stores them; valueOf accepts either the name or the
// number, so "1/16" and "24" both read as 24.
const NameTable stepNames{ { 96, "1/4" },  { 48, "1/8" },  { 24, "1/16" },  { 12, "1/32" }, { 6, "1/64" },
                           { 64, "1/4t" }, { 32, "1/8t" }, { 16, "1/16t" }, { 8, "1/32t" }, { 4, "1/64t" } };

// The input transformer's chain actions, by id.
const NameTable actionNames{ { 0, "none" },
                             { 1, "remove-bass" },
                             { 2, "open" },
                             { 3, "only-bass" },
                             { 4, "near-tonic" },
                             { 5, "above-tonic" },
                             { 6, "closed-root" },
                             { 7, "add-low-root-bass" },
                             { 8, "add-root-bass" },
                             { 9, "invert-above-tonic" },
                             { 10, "octave-up" },
                             { 11, "add-original-bass" },
                             { 12, "remove-bass-if-needed" },
                             { 13, "bass-near-tonic" },
                             { 14, "bass-near-tonic-or-previous" },
                             { 15, "near-previous" },
                             { 16, "bass-near-rest" },
                             { 17, "invert-near-bass" },
                             { 18, "add-root-or-fifth-bass" },
                             { 19, "complete-bass" },
                             { 20, "complete-bass-smooth" },
                             { 21, "stack-on-bass" },
                             { 22, "bass-and-top" },
                             { 23, "double-bass" },
                             { 24, "scale-notes" },
                             { 25, "bass-into-sub" },
                             { 26, "nearest-inversion" } };

// Ids of the chord-change actions, looked up separately from the chain actions because they share
// the value 0 but not the names.
const NameTable chordChangeNames{ { 0, "none" },
                                  { 1000, "stop" },
                                  { 1001, "trigger-zero" },
                                  { 1002, "repeat-last" },
                                  { 1003, "stop-non-chord" },
                                  { 1004, "repeat-last-no-resume" },
                                  { InputTransformer::dropClashingChordChangeAction, "drop-clashing" } };

// Linear search; a value missing from the table falls back to its decimal text, e.g. nameOf
// (stepNames, 20) gives "20".
juce::String nameOf (const NameTable& table, int value)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return juce::String (value);
}

// The whole text must be one integer: "12" parses, while "12 ", "1.5", "+3" and an empty text give
// no value, and so does a number that overflows int.
std::optional<int> parseInt (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    int value = 0;
    const auto* end = utf8.data() + utf8.size();
    const auto result = std::from_chars (utf8.data(), end, value);
    if (utf8.empty() || result.ec != std::errc() || result.ptr != end)
        return {};
    return value;
}

// Names are tried before numbers, so a name that looks like a number would win over the number.
std::optional<int> valueOf (const NameTable& table, const juce::String& text)
{
    for (const auto& entry : table)
        if (text == entry.name)
            return entry.value;
    return parseInt (text);
}

// Same all-or-nothing rule as parseInt; from_chars accepts "inf" and "nan", so the isfinite check
// is what rejects them.
std::optional<double> parseDouble (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto result = std::from_chars (utf8.data(), end, value);
    if (utf8.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return {};
    return value;
}

/** The shortest decimal text that reads back as the same double. */
juce::String formatDouble (double value)
{
    // to_chars writes no terminator, so the length is taken from the returned end pointer; 64
    // bytes is more than the shortest form of any double needs.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

//==============================================================================
// Reading

struct Value
{
    // Line number of the value, kept only so that conversion errors found later can point back
    // into the description.
    int line = 0;
    juce::String text;
};

using Values = std::map<juce::String, Value>;

// One "pattern" block: slot is its target slot, line the line of its header, used for errors that
// concern the block as a whole.
struct PatternBlock
{
    // Several "steps:" lines are kept in order and later joined into one step list.
    int slot = 0;
    int line = 0;
    Values values;
    juce::StringArray stepLines;
    // Keyed by step index so that a step can have only one override; applied after the steps are
    // set.
    std::map<int, Value> velocityOverrides;
};

// Keys allowed before the first "pattern" line; several names also appear in patternKeys, and the
// block the line sits in decides which one is meant.
const juce::StringArray pageKeys{ "trigger",         "arp",         "transform",       "transform text",
                                  "on chord change", "tags",        "swing",           "swing type",
                                  "speed",           "octave",      "preset name",     "deterministic factor",
                                  "scale",           "scale steps", "sub-project data" };

const juce::StringArray patternKeys{ "active", "touched",    "mode",      "step",           "repeat",
                                     "weight", "start here", "child",     "input source",   "octave",
                                     "gate",   "channel",    "transform", "transform text", "on chord change" };

// All reading errors share the form "line N: text" so the user can find the spot.
juce::Result faultAt (int line, const juce::String& text)
{
    return juce::Result::fail ("line " + juce::String (line) + ": " + text);
}

/** Reads the transformer keys of a block into a transformer text. */
juce::Result transformerText (const Values& values, juce::String& text)
{
    // Either "transform text" alone, taken as raw transformer text with spaces removed, or
    // "transform" and "on chord change", built into a fresh InputTransformer. With none of the
    // three keys the text is that of a fresh transformer.
    const auto raw = values.find ("transform text");
    const auto chain = values.find ("transform");
    const auto action = values.find ("on chord change");

    if (raw != values.end())
    {
        if (chain != values.end() || action != values.end())
            return faultAt (raw->second.line, "\"transform text\" stands alone, without \"transform\" or \"on chord change\"");
        text = raw->second.text.removeCharacters (" ");
        return juce::Result::ok();
    }

    InputTransformer transformer;
    if (chain != values.end())
    {
        // Comma-separated action names fill slots from 0 upward; slots after the last name keep
        // the values of a fresh transformer.
        const auto names = juce::StringArray::fromTokens (chain->second.text, ",", "");
        if (names.size() > InputTransformer::numSlots)
            return faultAt (chain->second.line, "a transformer has " + juce::String (InputTransformer::numSlots) + " slots");
        for (int slot = 0; slot < names.size(); ++slot)
        {
            const auto id = valueOf (actionNames, names[slot].trim());
            if (! id)
                return faultAt (chain->second.line, "unknown transformer action \"" + names[slot].trim() + "\"");
            transformer.setSlotValue (slot, *id);
        }
    }
    if (action != values.end())
    {
        const auto id = valueOf (chordChangeNames, action->second.text);
        if (! id)
            return faultAt (action->second.line, "unknown chord-change action \"" + action->second.text + "\"");
        transformer.setChordChangeAction (*id);
    }
    text = transformer.getText();
    return juce::Result::ok();
}

/** Looks a key up and converts its value; a missing key leaves the target alone. */
template <typename Convert, typename Target>
juce::Result take (const Values& values, const juce::String& key, Convert convert, Target& target)
{
    // The converter returns an optional; an empty one becomes a line-tagged error naming the key
    // and the rejected text.
    const auto found = values.find (key);
    if (found == values.end())
        return juce::Result::ok();
    const auto converted = convert (found->second.text);
    if (! converted)
        return faultAt (found->second.line, "\"" + found->second.text + "\" is no value for \"" + key + "\"");
    target = *converted;
    return juce::Result::ok();
}

// The lambda keeps a reference to the table, which is fine here because every table is a
// namespace-scope constant.
auto named (const NameTable& table)
{
    return [&table] (const juce::String& text) { return valueOf (table, text); };
}

// Only checks the shape of the text and collects values; no model is touched, so a syntax error
// leaves the page as it was.
juce::Result parse (const juce::String& description, Values& page, std::vector<PatternBlock>& patterns)
{
    const auto lines = juce::StringArray::fromLines (description);
    PatternBlock* current = nullptr;

    for (int i = 0; i < lines.size(); ++i)
    {
        const int lineNumber = i + 1;
        // Everything after "//" is a comment, so a value can never hold "//"; checkTextValue
        // enforces this when writing.
        const auto line = lines[i].upToFirstOccurrenceOf ("//", false, false).trim();
        if (line.isEmpty())
            continue;

        // Only "pattern" or "pattern " opens a block; a line such as "patterns: x" falls through
        // to key parsing.
        if (line == "pattern" || line.startsWith ("pattern "))
        {
            const auto slotText = line.fromFirstOccurrenceOf ("pattern", false, false).trim();
            // Slots must rise: after "pattern 3" a bare "pattern" gets slot 4, and "pattern 2" or
            // "pattern 3" is refused.
            const int next = patterns.empty() ? 0 : patterns.back().slot + 1;
            int slot = next;
            if (slotText.isNotEmpty())
            {
                const auto given = parseInt (slotText);
                if (! given || *given < next || *given >= PageModel::numSlots)
                    return faultAt (lineNumber, "a pattern slot is a number from " + juce::String (next) + " to 29");
                slot = *given;
            }
            if (slot >= PageModel::numSlots)
                return faultAt (lineNumber, "a page has 30 pattern slots");
            patterns.push_back ({});
            // Pointing at back() after each push_back matters because the push may move the
            // vector; only the last block is ever written to.
            current = &patterns.back();
            current->slot = slot;
            current->line = lineNumber;
            continue;
        }

        if (! line.containsChar (':'))
            return faultAt (lineNumber, "expected \"key: value\" or \"pattern\"");
        const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        // "steps" may repeat and is handled before the duplicate check, unlike every other key.
        if (current != nullptr && key == "steps")
        {
            current->stepLines.add (value);
            continue;
        }

        if (current != nullptr && key.startsWith ("step "))
        {
            // Needs exactly three words, e.g. "step 5 velocity"; the bare key "step" has no space
            // and goes through the normal pattern keys.
            const auto words = juce::StringArray::fromTokens (key, " ", "");
            const auto index = words.size() == 3 ? parseInt (words[1]) : std::optional<int>();
            if (! index || *index < 0 || words[2] != "velocity")
                return faultAt (lineNumber, "unknown key \"" + key + "\" (a step override is \"step N velocity\")");
            auto& overrides = current->velocityOverrides;
            if (overrides.count (*index) != 0)
                return faultAt (lineNumber, "\"" + key + "\" is given twice");
            overrides[*index] = { lineNumber, value };
            continue;
        }

        // Values before the first block belong to the page, later ones to the current block.
        auto& values = current != nullptr ? current->values : page;
        const auto& known = current != nullptr ? patternKeys : pageKeys;
        if (! known.contains (key))
        {
            // A key known only to the other section gets a message saying where it belongs, rather
            // than "unknown key".
            if (current == nullptr && patternKeys.contains (key))
                return faultAt (lineNumber, "\"" + key + "\" belongs to a pattern block");
            if (current != nullptr && pageKeys.contains (key))
                return faultAt (lineNumber, "\"" + key + "\" is a page setting and comes before the first pattern");
            return faultAt (lineNumber, "unknown key \"" + key + "\"");
        }
        if (values.count (key) != 0)
            return faultAt (lineNumber, "\"" + key + "\" is given twice");
        values[key] = { lineNumber, value };
    }
    return juce::Result::ok();
}

// Applied last by applyPage; updateText runs even when neither key is present.
juce::Result applyScale (const Values& values, ScaleModel& scale)
{
    const auto found = values.find ("scale");
    if (found != values.end())
    {
        const auto& text = found->second.text;
        // The text is split at the first space only, so a scale name with spaces stays whole; the
        // root can be a note name or a number and the scale a name or an index.
        const auto rootText = text.upToFirstOccurrenceOf (" ", false, false);
        const auto nameText = text.fromFirstOccurrenceOf (" ", false, false).trim();
        auto root = parseInt (rootText);
        if (! root && noteNames().contains (rootText))
            root = noteNames().indexOf (rootText);
        auto number = parseInt (nameText);
        if (! number && ScaleModel::getScaleNames().contains (nameText))
            number = ScaleModel::getScaleNames().indexOf (nameText);
        // Only the scale number is range-checked here; a numeric root goes to setRootNote as
        // given.
        if (! root || ! number || ! juce::isPositiveAndBelow (*number, ScaleModel::numScales))
            return faultAt (found->second.line, "a scale is a root and a scale name, as in \"A Minor\"");
        scale.setRootNote (*root);
        scale.setScaleNumber (*number);
    }

    const auto steps = values.find ("scale steps");
    if (steps != values.end())
    {
        // Each character is one digit, one per step, and is handed to setNoteJumpsFromText
        // unchanged.
        if (steps->second.text.isEmpty() || ! steps->second.text.containsOnly ("0123456789"))
            return faultAt (steps->second.line, "scale steps are digits, one per step");
        scale.setNoteJumpsFromText (steps->second.text);
    }
    scale.updateText();
    return juce::Result::ok();
}

juce::Result applyPage (const Values& values, PageModel& page)
{
    // These defaults are exactly the values write() leaves out, so an omitted key reads back
    // unchanged.
    int trigger = 1, arp = 0, swingType = 16, octave = 0, factor = -1, subProject = 0;
    double swing = 0.5, speed = 1.0;
    juce::String transform;

    // All conversions in the list run before the loop, and the first failure in list order is
    // returned, not the one earliest in the text.
    for (auto result : { take (values, "trigger", named (triggerNames), trigger), take (values, "arp", named (arpNames), arp),
                         take (values, "swing", parseDouble, swing), take (values, "swing type", parseInt, swingType),
                         take (values, "speed", parseDouble, speed), take (values, "octave", parseInt, octave),
                         take (values, "deterministic factor", parseInt, factor),
                         take (values, "sub-project data", named (yesNoNames), subProject), transformerText (values, transform) })
        if (result.failed())
            return result;

    page.setPatternTriggerType (trigger);
    page.setArpType (arp);
    // Applied even when no transformer key was given, which sets the text of a fresh transformer.
    page.getInputTransformer()->setFromText (transform);
    page.setSwing (swing);
    page.setSwingType (swingType);
    page.setSpeedModificator (speed);
    page.setOctShift (octave);
    page.setDeterministicFactor (factor);
    page.setSubProjectGeneratedDataBefore (subProject != 0);
    if (values.count ("tags") != 0)
        page.setTags (values.at ("tags").text);
    if (values.count ("preset name") != 0)
        page.setPresetName (values.at ("preset name").text);
    return applyScale (values, *page.getScaleModel());
}

// Requires at least one "steps:" line; the steps are set before the velocity overrides and the
// other values.
juce::Result applyPattern (const PatternBlock& block, PatternModel& pattern)
{
    if (block.stepLines.isEmpty())
        return faultAt (block.line, "a pattern needs at least one \"steps:\" line");

    juce::StringArray tokens;
    for (const auto& stepLine : block.stepLines)
        tokens.addArray (juce::StringArray::fromTokens (stepLine, "|", ""));
    // Each token is trimmed in place, so "1 | - " gives "1|-"; an empty token such as the one in
    // "1||2" is refused.
    for (auto& token : tokens)
    {
        token = token.trim();
        if (token.isEmpty())
            return faultAt (block.line, "an empty step token (write 0 for a note 0, - for an empty step)");
    }
    if (tokens.size() > PatternModel::maxSteps)
        return faultAt (block.line, "a pattern has at most 512 steps");

    const auto text = tokens.joinIntoString ("|");
    // If parseHeader strips anything, the steps held header words, which must be given as "mode",
    // "step" and "child" keys instead.
    if (pattern.parseHeader (text, false).trim() != text)
        return faultAt (block.line, "no header words in steps: use \"mode\", \"step\" and \"child\"");
    pattern.setFromText (text);

    // Overrides are applied after setFromText so that they replace the velocity the token gave;
    // the index must name an existing note step, e.g. "step 9 velocity" on an 8-step pattern
    // fails.
    for (const auto& [index, value] : block.velocityOverrides)
    {
        auto* step = index < pattern.getLength() ? pattern.getStep (index) : nullptr;
        const auto velocity = parseDouble (value.text);
        if (step == nullptr || ! step->isNote() || ! velocity)
            return faultAt (value.line, "a velocity override names a note step and a number");
        step->setVelocity (*velocity);
    }

    const auto& values = block.values;
    // Defaults match the values writePattern leaves out.
    int active = 1, touched = 1, mode = 1, ticks = 24, repeat = 0, weight = 10, startHere = 0, child = 0;
    int inputSource = 0, octave = 0, channel = 1;
    double gate = 1.0;
    juce::String transform;

    for (auto result : { take (values, "active", named (yesNoNames), active),
                         take (values, "touched", named (yesNoNames), touched), take (values, "mode", named (modeNames), mode),
                         take (values, "step", named (stepNames), ticks), take (values, "repeat", named (repeatNames), repeat),
                         take (values, "weight", parseInt, weight), take (values, "start here", named (yesNoNames), startHere),
                         take (values, "child", named (yesNoNames), child), take (values, "input source", parseInt, inputSource),
                         take (values, "octave", parseInt, octave), take (values, "gate", parseDouble, gate),
                         take (values, "channel", parseInt, channel), transformerText (values, transform) })
        if (result.failed())
            return result;

    if (values.count ("child") != 0 && values.count ("input source") != 0)
        return faultAt (values.at ("child").line, "\"child\" and \"input source\" exclude each other");
    // named (yesNoNames) also accepts any number, so "child: 2" passes conversion and is refused
    // only here.
    if (values.count ("child") != 0 && child != 0 && child != 1)
        return faultAt (values.at ("child").line, "\"child\" is yes or no");

    pattern.setActive (active, true);
    pattern.setHasBeenTouched (touched);
    pattern.setMode (mode);
    pattern.setNoteLength (ticks);
    pattern.setRepeat (repeat);
    pattern.setWeight (weight);
    pattern.setStartHere (startHere);
    // A child pattern is stored as input source -1, which is also how writePattern tells that it
    // is one.
    pattern.setInputSource (child == 1 ? -1 : inputSource);
    pattern.setOctShift (octave);
    pattern.setGate (gate);
    pattern.setChannel (channel);
    pattern.getInputTransformer()->setFromText (transform);
    return juce::Result::ok();
}

//==============================================================================
// Writing

struct Writer
{
    // The indent is put in front of every line written, set to four spaces inside pattern blocks.
    juce::String text;
    juce::String indent;

    void line (const juce::String& key, const juce::String& value) { text << indent << key << ": " << value << "\n"; }
};

/** A text value must come back as itself: trimmed, on one line, without a comment mark. */
juce::Result checkTextValue (const juce::String& key, const juce::String& value)
{
    // Reading trims values, splits lines and cuts at "//", so a value with outer spaces, a line
    // break or "//" would come back changed.
    if (value != value.trim() || value.containsAnyOf ("\r\n") || value.contains ("//"))
        return juce::Result::fail ("the " + key + " \"" + value + "\" cannot be written in a description");
    return juce::Result::ok();
}

// Prefers the readable "transform" and "on chord change" keys and falls back to raw "transform
// text" when they could not reproduce the exact text.
void writeTransformer (Writer& out, const InputTransformer& transformer)
{
    const auto text = transformer.getText();
    if (text.isEmpty())
        return;

    // Rebuilds the transformer from its slots and chord-change action alone; a different text
    // means it holds something those keys cannot express.
    InputTransformer rebuilt;
    int lastSlot = -1;
    for (int slot = 0; slot < InputTransformer::numSlots; ++slot)
    {
        rebuilt.setSlotValue (slot, transformer.getSlotValue (slot));
        if (transformer.getSlotValue (slot) != 0)
            lastSlot = slot;
    }
    rebuilt.setChordChangeAction (transformer.getChordChangeAction());

    if (rebuilt.getText() != text)
    {
        out.line ("transform text", text);
        return;
    }
    // Slots after the last non-zero one are left out, e.g. slots 2, 0, 10, 0... give "open, none,
    // octave-up".
    if (lastSlot >= 0)
    {
        juce::StringArray names;
        for (int slot = 0; slot <= lastSlot; ++slot)
            names.add (nameOf (actionNames, transformer.getSlotValue (slot)));
        out.line ("transform", names.joinIntoString (", "));
    }
    if (transformer.getChordChangeAction() != 0)
        out.line ("on chord change", nameOf (chordChangeNames, transformer.getChordChangeAction()));
}

// Step types and extra data must match; for notes the note value, octave shift, velocity and strum
// must too, with velocity compared exactly.
bool sameStep (const StepData& a, const StepData& b)
{
    if (a.getStepType() != b.getStepType() || a.extradataToText() != b.extradataToText())
        return false;
    if (! a.isNote())
        return true;
    return a.getNoteValue() == b.getNoteValue() && a.getOctaveShift() == b.getOctaveShift() && a.getVelocity() == b.getVelocity()
           && a.getStrum() == b.getStrum();
}

std::unique_ptr<StepData> readToken (const juce::String& token)
{
    // A fresh step that setFromText fills from the token, used only to test whether a token reads
    // back as the step.
    auto step = std::make_unique<StepData> ("-", 0, nullptr, true);
    step->setFromText (token, 100);
    return step;
}

/** The token of a step, and the override it needs when the token cannot state the step exactly
    (a velocity that is no whole percentage). */
juce::String stepToken (const StepData& step, int index, juce::StringArray& overrides)
{
    // Most steps are written as their own text; the rebuild below runs only when that text does
    // not read back equal.
    auto token = step.toText();
    if (sameStep (*readToken (token), step))
        return token;

    // Only a note's velocity can be beyond its token: the token takes the nearest whole percentage
    // (none for a negative velocity), the override the exact value.
    jassert (step.isNote());
    const double velocity = step.getVelocity();
    // e.g. a velocity of 0.333 gives the token "...V(33)" and the override "step 5 velocity:
    // 0.333"; 1.004 rounds to 100, so no V part is written.
    const int percent = (int)std::lround (velocity * 100.0);
    token = juce::String (step.getNoteValue());
    // An octave shift of 1 is the short "B"; any other non-zero shift states its amount.
    if (step.getOctaveShift() == 1)
        token << "B";
    else if (step.getOctaveShift() != 0)
        token << "B(" << step.getOctaveShift() << ")";
    if (percent != 100 && percent >= 0)
        token << "V(" << percent << ")";
    if (step.getStrum() != 0)
        token << "S(" << step.getStrum() << ")";
    token << step.extradataToText();
    overrides.add ("step " + juce::String (index) + " velocity: " + formatDouble (velocity));
    return token;
}

void writePattern (Writer& out, const PatternModel& pattern)
{
    if (pattern.isActive() != 1)
        out.line ("active", nameOf (yesNoNames, pattern.isActive()));
    if (pattern.getHasBeenTouched() != 1)
        out.line ("touched", nameOf (yesNoNames, pattern.getHasBeenTouched()));
    out.line ("mode", nameOf (modeNames, pattern.getMode()));
    // Mode and step length are written even at their defaults.
    out.line ("step", nameOf (stepNames, pattern.getNoteLength()));
    if (pattern.getRepeat() != 0)
        out.line ("repeat", nameOf (repeatNames, pattern.getRepeat()));
    if (pattern.getWeight() != 10)
        out.line ("weight", juce::String (pattern.getWeight()));
    if (pattern.getStartHere() != 0)
        out.line ("start here", nameOf (yesNoNames, pattern.getStartHere()));
    // -1 marks a child pattern; other non-zero sources are written as numbers.
    if (pattern.getInputSource() == -1)
        out.line ("child", "yes");
    else if (pattern.getInputSource() != 0)
        out.line ("input source", juce::String (pattern.getInputSource()));
    if (pattern.getOctShift() != 0)
        out.line ("octave", juce::String (pattern.getOctShift()));
    if (pattern.getGate() != 1.0)
        out.line ("gate", formatDouble (pattern.getGate()));
    if (pattern.getChannel() != 1)
        out.line ("channel", juce::String (pattern.getChannel()));
    writeTransformer (out, *pattern.getInputTransformer());

    const int ticks = pattern.getNoteLength();
    // Steps per line follow 384 / step length when that divides evenly and is at most 32: a step
    // of 24 gives 16 per line, 96 gives 4, and 5 does not divide evenly, so 16.
    const int perBar = ticks > 0 && 384 % ticks == 0 ? 384 / ticks : 0;
    const int perLine = perBar > 0 && perBar <= 32 ? perBar : 16;

    juce::StringArray overrides, tokens;
    for (int i = 0; i < pattern.getLength(); ++i)
    {
        tokens.add (stepToken (*pattern.getStep (i), i, overrides));
        // The last line takes whatever is left, so a 20-step pattern at 16 per line writes 16 and
        // then 4.
        if (tokens.size() == perLine || i == pattern.getLength() - 1)
        {
            out.line ("steps", tokens.joinIntoString ("|"));
            tokens.clear();
        }
    }
    // Overrides come after all "steps:" lines, indented like the other block lines.
    for (const auto& override : overrides)
        out.text << out.indent << override << "\n";
}

juce::String pageDocument (PluginModel& model, const PageModel& page)
{
    // The document text of the page XML is also the form decode() compares for its round-trip
    // check.
    const auto element = model.getLoadSave().writePageXml (page, 0, true);
    return LoadSave::toDocumentText (*element);
}

/** A scratch page of the model: never sends messages, gives its patterns back when deleted. */
std::unique_ptr<PageModel> makeScratchPage (PluginModel& model)
{
    // The returned pointer owns the page; toPageXml and decode work on it so the caller's pages
    // are not touched.
    return std::make_unique<PageModel> (model, 424242);
}
} // namespace

//==============================================================================
juce::Result PageDescription::read (const juce::String& description, PageModel& page)
{
    // Parsing finishes before the page is reset, but errors from applyPage or applyPattern come
    // after the reset and leave the page partly set.
    Values pageValues;
    std::vector<PatternBlock> patterns;
    if (auto result = parse (description, pageValues, patterns); result.failed())
        return result;

    page.reset (true, true);
    if (auto result = applyPage (pageValues, page); result.failed())
        return result;

    for (const auto& block : patterns)
    {
        // Blocks only fill slots the page already holds; a missing pattern is an error, not a new
        // one.
        auto* pattern = page.getPattern (block.slot);
        if (pattern == nullptr)
            return faultAt (block.line, "the page has no pattern in slot " + juce::String (block.slot));
        if (auto result = applyPattern (block, *pattern); result.failed())
            return result;
    }
    return juce::Result::ok();
}

// The description is assigned only at the end, so on failure the caller's string is left as it
// was.
juce::Result PageDescription::write (const PageModel& page, juce::String& description)
{
    Writer out;
    out.line ("trigger", nameOf (triggerNames, page.getPatternTriggerType()));
    if (page.getArpType() != 0)
        out.line ("arp", nameOf (arpNames, page.getArpType()));
    writeTransformer (out, *page.getInputTransformer());
    if (page.getTags().isNotEmpty())
    {
        if (auto result = checkTextValue ("tags", page.getTags()); result.failed())
            return result;
        out.line ("tags", page.getTags());
    }
    if (page.getSwing() != 0.5)
        out.line ("swing", formatDouble (page.getSwing()));
    if (page.getSwingType() != 16)
        out.line ("swing type", juce::String (page.getSwingType()));
    if (page.getSpeedModificator() != 1.0)
        out.line ("speed", formatDouble (page.getSpeedModificator()));
    if (page.getOctShift() != 0)
        out.line ("octave", juce::String (page.getOctShift()));
    if (page.getPresetName().isNotEmpty())
    {
        if (auto result = checkTextValue ("preset name", page.getPresetName()); result.failed())
            return result;
        out.line ("preset name", page.getPresetName());
    }
    if (page.getDeterministicFactor() != -1)
        out.line ("deterministic factor", juce::String (page.getDeterministicFactor()));

    const auto* scale = page.getScaleModel();
    const int root = scale->getRootNote(), number = scale->getScaleNumber();
    // A root of 0 with the chromatic scale is what the reading side leaves in place, so the key is
    // left out; roots 0 to 11 are written as note names.
    if (root != 0 || number != ScaleModel::chromaticScale)
        out.line ("scale", (juce::isPositiveAndBelow (root, 12) ? noteNames()[root] : juce::String (root)) + " "
                               + ScaleModel::getScaleNames()[number]);
    // The steps are written only when they differ from those of the chosen scale's table entry.
    if (scale->getNoteJumps() != ScaleModel::getScales()[(size_t)number].steps)
        out.line ("scale steps", scale->getNoteJumpsText());
    if (page.getSubProjectGeneratedDataBefore())
        out.line ("sub-project data", "yes");

    int nextSlot = 0;
    for (int slot = 0; slot < PageModel::numSlots; ++slot)
    {
        const auto* pattern = page.getPattern (slot);
        // A pattern is written when it is active or touched; any other is left out and keeps the
        // state reset() gives it when read back.
        if (pattern == nullptr || (pattern->isActive() != 1 && pattern->getHasBeenTouched() != 1))
            continue;
        out.indent = {};
        // A bare "pattern" header is written when the slot follows the previous one written; slots
        // 0 and 3 give "pattern" and "pattern 3".
        out.text << "\n" << (slot == nextSlot ? juce::String ("pattern") : "pattern " + juce::String (slot)) << "\n";
        out.indent = "    ";
        writePattern (out, *pattern);
        nextSlot = slot + 1;
    }

    description = out.text;
    return juce::Result::ok();
}

// Reads into a scratch page and turns it into the XML document text.
juce::Result PageDescription::toPageXml (PluginModel& model, const juce::String& description, juce::String& xml)
{
    auto page = makeScratchPage (model);
    if (auto result = read (description, *page); result.failed())
        return result;
    xml = pageDocument (model, *page);
    return juce::Result::ok();
}

juce::Result PageDescription::encode (PluginModel& model, const juce::String& description, juce::String& container)
{
    juce::String xml;
    if (auto result = toPageXml (model, description, xml); result.failed())
        return result;
    // The XML is wrapped into container text under the tag "lyp1".
    container = encodeContainer (xml, "lyp1");
    return juce::Result::ok();
}

juce::Result PageDescription::decode (PluginModel& model, const juce::String& containerText, juce::String& description)
{
    // Only entries whose tags LoadSave accepts count, and exactly one must remain.
    const auto entries =
        filterContainerEntries (splitContainerText (containerText, juce::File::getSpecialLocation (juce::File::tempDirectory)),
                                LoadSave::getAcceptedContainerTags());
    if (entries.size() != 1)
        return juce::Result::fail (entries.isEmpty() ? "no page container text found"
                                                     : "more than one page container text found");

    const auto document = decodeContainer (entries.getReference (0).getBlock());
    const auto element = parseStoredXml (document);
    if (element == nullptr)
        return juce::Result::fail ("the container does not hold page XML");

    auto page = makeScratchPage (model);
    // The true arguments go to readPageXml as given; when it refuses the XML, LoadSave's last
    // error is passed on.
    if (! model.getLoadSave().readPageXml (*page, *element, true, true))
        return juce::Result::fail ("the page XML is refused: " + model.getLoadSave().getLastError());

    if (auto result = write (*page, description); result.failed())
        return result;

    // The description must give the same page again.
    juce::String again;
    // Describing and reading back must give the same XML document text, so any setting the
    // description format cannot carry makes decode fail rather than return a lossy description.
    if (auto result = toPageXml (model, description, again); result.failed())
        return juce::Result::fail ("the description does not read back: " + result.getErrorMessage());
    if (again != pageDocument (model, *page))
        return juce::Result::fail ("the page cannot be described exactly");
    return juce::Result::ok();
}
