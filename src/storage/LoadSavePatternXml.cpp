// Element "pattern": the stored form of one pattern, also the whole content of a ".ptn" file.
#include "base/TextUtilities.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/StoredAttributes.h"

#include <cmath>

namespace
{
// The version written into every pattern element. An element without a versionCode attribute reads
// as this version, so it is never taken for a newer one.
constexpr const char* patternVersionCode = "1.0";

// Writes one step as a "step" child of parent. The index attribute is what readPatternXml uses to
// put the step back in place. extraData is written only when its text is not empty, and the note
// fields only for a note step, so readStep keeps or defaults any field that is missing.
void writeStep (juce::XmlElement& parent, const StepData& step, int index)
{
    auto* element = parent.createNewChildElement ("step");
    element->setAttribute ("index", index);
    element->setAttribute ("stepType", step.getStepType());
    const auto extra = step.extradataToText();
    if (extra.isNotEmpty())
        element->setAttribute ("extraData", extra);
    if (step.isNote())
    {
        element->setAttribute ("noteValue", step.getNoteValue());
        element->setAttribute ("octaveShift", step.getOctaveShift());
        element->setAttribute ("strum", step.getStrum());
        setExactDoubleAttribute (*element, "velocity", step.getVelocity());
    }
}

// The step type is read first because it decides whether the note fields are read at all. A
// missing stepType gives -1. A missing noteValue or octaveShift leaves the step's current value,
// while a missing strum sets 0.
void readStep (StepData& step, const juce::XmlElement& element)
{
    step.setStepType (intAttribute (element, "stepType", -1));

    if (element.hasAttribute ("extraData"))
        step.setExtradataFromText (element.getStringAttribute ("extraData"));

    if (! step.isNote())
        return;

    if (element.hasAttribute ("noteValue"))
        step.setNoteValue (intAttribute (element, "noteValue"));
    if (element.hasAttribute ("octaveShift"))
        step.setOctaveShift (intAttribute (element, "octaveShift"));
    step.setStrum (intAttribute (element, "strum", 0));
    // A velocity is taken only when finiteDoubleAttribute yields one; otherwise the step keeps the
    // value it has.
    if (auto velocity = finiteDoubleAttribute (element, "velocity"))
        step.setVelocity (*velocity);
}
/** readStep of the element writeStep makes of the source step. */
void readStepFrom (StepData& step, const StepData& source)
{
    step.setStepType (source.getStepType());

    // The element holds extradata only when its text is not empty; a step that has none (as
    // every step after a reset) gains or loses nothing from an empty text either way.
    if (source.hasExtradata() && (! step.hasExtradata() || source.extradataToText().isNotEmpty()))
        step.copyExtradataFrom (source);

    if (! step.isNote())
        return;
    if (! source.isNote())
    {
        // The element of a step that is no note has no note fields: the strum reads as 0.
        step.setStrum (0);
        return;
    }

    step.setNoteValue (source.getNoteValue());
    step.setOctaveShift (source.getOctaveShift());
    step.setStrum (source.getStrum());
    // A velocity that is not finite is not copied, matching readStep, which takes only a value
    // that finiteDoubleAttribute yields.
    if (std::isfinite (source.getVelocity()))
        step.setVelocity (source.getVelocity());
}
} // namespace

// A stored code counts as newer only when it differs from patternVersionCode and
// versionStringParts returns true for the stored and the current code. A missing attribute reads
// as the current code and is therefore never newer.
bool LoadSave::isNewerPatternVersion (const juce::XmlElement& element)
{
    const auto versionCode = element.getStringAttribute ("versionCode", patternVersionCode);
    return versionCode != patternVersionCode && versionStringParts (versionCode, patternVersionCode);
}

// Builds the "pattern" element for the pattern at index. A pattern whose active and hasBeenTouched
// values are both other than 1 is written in a short form with only versionCode and index; for
// example, active 0 and touched 0 give just those two attributes. readPatternXml recognises the
// short form by its attribute count.
std::unique_ptr<juce::XmlElement> LoadSave::writePatternXml (const PatternModel& pattern, int index) const
{
    auto element = std::make_unique<juce::XmlElement> ("pattern");
    element->setAttribute ("versionCode", patternVersionCode);
    element->setAttribute ("index", index);

    if (pattern.isActive() != 1 && pattern.getHasBeenTouched() != 1)
        return element;

    element->setAttribute ("version", versionText);
    element->setAttribute ("active", pattern.isActive());
    element->setAttribute ("hasBeenTouched", pattern.getHasBeenTouched());
    element->setAttribute ("length", pattern.getLength());
    element->setAttribute ("weight", pattern.getWeight());
    element->setAttribute ("startHere", pattern.getStartHere());
    element->setAttribute ("inputSource", pattern.getInputSource());
    element->setAttribute ("repeat", pattern.getRepeat());
    element->setAttribute ("inputTransform", pattern.getInputTransformer()->getText());
    element->setAttribute ("octShift", pattern.getOctShift());
    setExactDoubleAttribute (*element, "gate", pattern.getGate());
    element->setAttribute ("mode", pattern.getMode());
    element->setAttribute ("noteLength", pattern.getNoteLength());
    element->setAttribute ("channel", pattern.getChannel());

    // Steps go into a "patternsteps" child that carries the length, and the reader skips any such
    // child without one. Indices 0 to length-1 are written. An index for which getStep returns
    // null is left out, so the reader leaves that step at its reset value.
    auto* steps = element->createNewChildElement ("patternsteps");
    steps->setAttribute ("length", pattern.getLength());
    steps->setAttribute ("version", versionText);
    for (int i = 0; i < pattern.getLength(); ++i)
        if (const auto* step = pattern.getStep (i))
            writeStep (*steps, *step, i);

    return element;
}

// Returns false, with the last error set, only for a wrong tag or a newer version. stepsOnly skips
// every setting except the length and the steps, and withChannel decides whether the channel is
// read; both flags also go to reset.
bool LoadSave::readPatternXml (PatternModel& pattern, const juce::XmlElement& element, bool stepsOnly, bool withChannel)
{
    if (element.getTagName() != "pattern")
    {
        setLastError (incompatibleFormatText);
        return false;
    }

    if (isNewerPatternVersion (element))
    {
        setLastError (newerVersionText);
        return false;
    }

    // The reset comes before any reading, so every attribute the element lacks ends at its reset
    // value, not at the value it had before.
    pattern.reset (stepsOnly, withChannel);

    // Two attributes or fewer is the short form that writePatternXml gives an inactive, untouched
    // pattern (versionCode and index). Nothing beyond the reset applies.
    if (element.getNumAttributes() <= 2)
        return true;

    if (! stepsOnly)
    {
        if (element.hasAttribute ("active"))
            pattern.setActive (intAttribute (element, "active"), true);
        if (element.hasAttribute ("hasBeenTouched"))
            pattern.setHasBeenTouched (intAttribute (element, "hasBeenTouched"));
        if (element.hasAttribute ("weight"))
            pattern.setWeight (intAttribute (element, "weight"));
        if (element.hasAttribute ("startHere"))
            pattern.setStartHere (intAttribute (element, "startHere"));
        if (element.hasAttribute ("inputSource"))
            pattern.setInputSource (intAttribute (element, "inputSource"));
        if (element.hasAttribute ("repeat"))
            pattern.setRepeat (intAttribute (element, "repeat"));
        if (element.hasAttribute ("inputTransform"))
            pattern.getInputTransformer()->setFromText (element.getStringAttribute ("inputTransform"));
        if (element.hasAttribute ("octShift"))
            pattern.setOctShift (intAttribute (element, "octShift"));
        if (auto gate = finiteDoubleAttribute (element, "gate"))
            pattern.setGate (*gate);
        if (element.hasAttribute ("mode"))
            pattern.setMode (intAttribute (element, "mode"));
        if (element.hasAttribute ("noteLength"))
            pattern.setNoteLength (intAttribute (element, "noteLength"));
        if (withChannel && element.hasAttribute ("channel"))
            pattern.setChannel (intAttribute (element, "channel"));
    }

    // The length is set before the steps because the index check below uses it. For example,
    // length 8 accepts step indices 0 to 7.
    if (element.hasAttribute ("length"))
        pattern.setLength (intAttribute (element, "length"));

    // Child names are compared exactly: the framework's name iterator ignores case.
    for (auto* steps : element.getChildIterator())
    {
        if (steps->getTagName() != "patternsteps" || ! steps->hasAttribute ("length"))
            continue;

        for (auto* stepElement : steps->getChildIterator())
        {
            if (stepElement->getTagName() != "step" || ! stepElement->hasAttribute ("index"))
                continue;

            // Only indices that name a step of the pattern count: a negative or too large one
            // would otherwise wrap onto another step and overwrite it.
            const auto index = intAttribute (*stepElement, "index");
            if (! juce::isPositiveAndBelow (index, pattern.getLength()))
                continue;

            if (auto* step = pattern.getStep (index))
                readStep (*step, *stepElement);
        }
    }

    return true;
}

// Copies source into pattern with the outcome of writing it with writePatternXml and reading it
// back with stepsOnly and withChannel both false, without building XML. The channel is therefore
// never copied. With resetFirst false and a short-form source, the target stays as it was.
void LoadSave::readPatternFrom (PatternModel& pattern, const PatternModel& source, bool resetFirst)
{
    if (resetFirst)
        pattern.reset (false, false);

    // writePatternXml leaves the settings and steps of an untouched, inactive pattern out.
    if (source.isActive() != 1 && source.getHasBeenTouched() != 1)
        return;

    pattern.setActive (source.isActive(), true);
    pattern.setHasBeenTouched (source.getHasBeenTouched());
    pattern.setWeight (source.getWeight());
    pattern.setStartHere (source.getStartHere());
    pattern.setInputSource (source.getInputSource());
    pattern.setRepeat (source.getRepeat());
    pattern.getInputTransformer()->setFromText (source.getInputTransformer()->getText());
    pattern.setOctShift (source.getOctShift());
    if (std::isfinite (source.getGate()))
        pattern.setGate (source.getGate());
    pattern.setMode (source.getMode());
    pattern.setNoteLength (source.getNoteLength());

    // The target's length is set first, and each source step is copied only at an index that
    // length can hold, as readPatternXml checks it.
    pattern.setLength (source.getLength());
    for (int i = 0; i < source.getLength(); ++i)
        if (const auto* step = source.getStep (i))
            if (juce::isPositiveAndBelow (i, pattern.getLength()))
                if (auto* target = pattern.getStep (i))
                    readStepFrom (*target, *step);
}
