// The generator's part of the plug-in state: settings, filter, active patch, preview level and
// the chord progression.

#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"
#include "generation/PreviewSound.h"
#include "storage/StoredAttributes.h"

#include <cmath>

namespace
{
/** The nearest of the speeds the speed control offers. */
double nearestOfferedSpeed (double speed, bool offersQuarter)
{
    if (! std::isfinite (speed) || speed <= 0.0)
        return 1.0;
    double best = 1.0;
    for (double offered : { 0.25, 0.5, 1.0, 2.0 })
    {
        if (offered == 0.25 && ! offersQuarter)
            continue;
        if (std::abs (std::log2 (speed / offered)) < std::abs (std::log2 (speed / best)))
            best = offered;
    }
    return best;
}
} // namespace

std::unique_ptr<juce::XmlElement> GeneratorModel::createStateXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    auto* general = xml->createNewChildElement ("general");
    general->setAttribute ("currentPageIndex", pageIndex.load());
    general->setAttribute ("bpm", bpm.load());
    general->setAttribute ("swing", swing.load());
    general->setAttribute ("swingType", swingType.load());
    general->setAttribute ("speedModificator", speedModificator.load());
    general->setAttribute ("hashCodeForChordsAndScale", hashCodeForChordsAndScale.load());
    general->setAttribute ("octaveShift", octaveShift.load());
    general->setAttribute ("scaleRootNote", scale.getRootNote());
    general->setAttribute ("scaleNumber", scale.getScaleNumber());
    general->setAttribute ("scaleNoteJumpArray", scale.getNoteJumpsText());
    general->setAttribute ("searchString", searchString);
    general->setAttribute ("selectedTags", selectedTags.joinIntoString ("|"));
    const auto* active = activePatch.load();
    general->setAttribute ("activePatchModelName", active != nullptr ? active->getName() : juce::String());
    general->setAttribute ("outputGain", (double)host.getPreviewSound().getOutputGain());

    if (auto progression = chordProgression.createXml())
        xml->addChildElement (progression.release());
    return xml;
}

void GeneratorModel::setStateFromXml (const juce::XmlElement& xml)
{
    if (xml.getTagName() != "Generator")
        return;

    // A pass still rendering for the old state ends first.
    stopGeneration ("the host restored a saved state of the plug-in");
    notifyListeners = false;
    reset (true);
    int restoredPageIndex = 0;

    // Host state is untrusted: every value is held to what the controls offer.
    for (const auto* child : xml.getChildIterator())
    {
        if (child->getTagName() == "general")
        {
            const auto& g = *child;
            if (g.hasAttribute ("currentPageIndex"))
                restoredPageIndex = juce::jlimit (0, 2, intAttribute (g, "currentPageIndex"));
            if (g.hasAttribute ("bpm"))
                bpm = juce::jlimit (1.0, 999.0, finiteDoubleAttribute (g, "bpm").value_or (120.0));
            if (g.hasAttribute ("swing"))
                swing = juce::jlimit (0.5, 0.8, finiteDoubleAttribute (g, "swing").value_or (0.5));
            if (g.hasAttribute ("swingType"))
                swingType = intAttribute (g, "swingType") == 8 ? 8 : 16;
            if (g.hasAttribute ("speedModificator"))
                speedModificator = nearestOfferedSpeed (finiteDoubleAttribute (g, "speedModificator").value_or (0.0),
                                                        host.getIntVariable ("showTempoField025", 1) == 1);
            if (g.hasAttribute ("octaveShift"))
                octaveShift = juce::jlimit (-2, 2, intAttribute (g, "octaveShift"));
            if (g.hasAttribute ("hashCodeForChordsAndScale"))
                hashCodeForChordsAndScale = intAttribute (g, "hashCodeForChordsAndScale");
            if (g.hasAttribute ("scaleRootNote"))
                scale.setRootNote (juce::jlimit (0, 11, intAttribute (g, "scaleRootNote")));
            if (g.hasAttribute ("scaleNumber"))
                scale.setScaleNumber (juce::jlimit (0, (int)ScaleModel::getScales().size() - 1, intAttribute (g, "scaleNumber")));
            if (g.hasAttribute ("scaleNoteJumpArray"))
            {
                // A scale has at most one step per semitone.
                const auto jumps = g.getStringAttribute ("scaleNoteJumpArray");
                if (jumps.length() <= 12 && jumps.containsOnly ("0123456789"))
                    scale.setNoteJumpsFromText (jumps);
            }
            if (g.hasAttribute ("searchString"))
                searchString = g.getStringAttribute ("searchString").substring (0, 1000);
            if (g.hasAttribute ("selectedTags"))
                setSelectedTags (juce::StringArray::fromTokens (g.getStringAttribute ("selectedTags"), "|", {}), true);
            if (g.hasAttribute ("activePatchModelName"))
            {
                const auto name = g.getStringAttribute ("activePatchModelName");
                if (name.isNotEmpty())
                    activePatch = findPatchByName (name);
            }
            if (g.hasAttribute ("outputGain"))
            {
                auto& preview = host.getPreviewSound();
                preview.setOutputGain ((float)juce::jlimit (0.0, 1.0, finiteDoubleAttribute (g, "outputGain").value_or (1.0)));
                preview.updateGainTarget();
            }
        }
        else if (child->getTagName().equalsIgnoreCase ("chordProgression"))
        {
            chordProgression.setFromXml (*child);
        }
    }
    // Every part belongs to the state before: all are out of date, not only the active one.
    resetGeneratedState();
    host.updateTempo (false);

    // The patches page shows the filtered list.
    if (restoredPageIndex == 2)
        filterPatches();

    // What the restored page plays is ready before the host's next block: a host that plays
    // at once after restoring (an offline bounce of a project just loaded) hears the part from
    // its first block, the same in every run. The active patch is rendered now, whether or not
    // it passes the filter; the other patches stay lazy. Without an active patch, the due
    // patches are rendered and the first becomes active.
    if (auto* active = activePatch.load())
    {
        active->setGenerated (false, true);
        active->setShowing (true);
        generatePatch (*active, chordProgression.getCurrentSequence(), chordProgression.getCurrentNotes());
    }
    else
    {
        startGeneration (false, true, false, {});
    }

    // The page opens here, not through a message of the chord progression: a message would
    // come later, while the host may already be playing, and hand the part over again. The
    // chord-editing page plays the chords; the others the active patch's part.
    bool handedOver = true;
    {
        const std::lock_guard<std::recursive_mutex> lock (handOverLock);
        pageIndex = restoredPageIndex;
        if (restoredPageIndex == 1)
            setMidiFileForDawPlay ({ -1, {}, chordProgression.getCurrentSequence() }, 1.0f);
        else if (auto* active = activePatch.load())
            handOverPatch (*active, chordProgression.getCurrentSequence());
        else
        {
            dawPlayer.setLoopSequence (-1, juce::MidiFile());
            handedOver = false;
        }
    }
    notifyListeners = true;

    // The messages of opening the page, as the views follow them.
    if (restoredPageIndex != 0)
    {
        if (handedOver)
            sendActionMessageIfListening ("gmSetMidiFileForDawPlay");
        sendActionMessageIfListening ("gmPageIndex");
    }
    sendActionMessageIfListening ("gmSetModelFromXml");
}
