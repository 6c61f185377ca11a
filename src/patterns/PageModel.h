#pragma once

#include "harmony/ScaleModel.h"
#include "patterns/InputTransformer.h"

#include <juce_events/juce_events.h>

class PageHost;
class PatternModel;

/**
    One page of patterns: 30 slots referring by id to patterns of the host's pattern pool, the
    page-wide playback settings the note engine reads, a scale and an input transformer.

    The instance keeps twelve pages (index 0 … 11). A page with an index above 30 is a scratch page
    (1234 for the instance's own, 424242 for those of patch scripts): it never sends messages, and when
    it is deleted it releases its patterns from the pool. A page of index 30 or less leaves its patterns
    in the pool.

    Silence (isSilent): index above 30, the silent flag, or the host loading. Page messages advance
    the host's change number as (n + 1) modulo 998 while the host allows it.

    Messages: "patternTriggerTypeChange", "arpTypeChange", "swingChange", "swingTypeChange",
    "speedModificatorChange", "octShiftChange", "presetNameChange", "deterministicFactorChange",
    "tagsChange", and "setInputTransformerValues" re-sent from its transformer.
*/
class PageModel : public juce::ActionBroadcaster, private juce::ActionListener
{
public:
    static constexpr int numSlots = 30;
    static constexpr int lastRealPageIndex = 30;

    /** Creates the 30 patterns ("0|-|-|-") in the host's pool. */
    PageModel (PageHost& host, int index);
    ~PageModel() override;

    //==============================================================================
    /** 0, 1 or 2; resets the page engine, and for 2 also its playback position. */
    void setPatternTriggerType (int type);
    /** 0 constant direction, 1 octave cycle; resets the page engine. */
    void setArpType (int type);
    void setSwing (double swing);
    /** 16 swings sixteenths, 8 eighths; releases the triggered patterns. */
    void setSwingType (int type);
    /** Step lengths are divided by it. */
    void setSpeedModificator (double factor);
    void setOctShift (int octShift);
    void setPresetName (const juce::String& name);
    /** -1 random pattern choice, else a factor for a reproducible one. */
    void setDeterministicFactor (int factor);
    void setTags (const juce::String& tags);
    /** With settingsToo swing, swing type, speed, octave, preset name, factor, scale and tags go back to
        their defaults; always the arp type, the transformer and every pattern (resetChannel passed on).
        The trigger type stays. */
    void reset (bool settingsToo, bool resetChannel);

    bool isSilent() const;
    void setSilent (bool shouldBeSilent) { silent = shouldBeSilent; }
    bool getSilent() const { return silent; }
    /** Sends unless silent and advances the host's change number. */
    void sendGuarded (const juce::String& message);
    /** The same for a fixed text, which is made into a message only when it is sent. */
    void sendGuarded (const char* message);
    /** Sends the message through every pattern's guard. */
    void sendToAllPatterns (const juce::String& message);

    //==============================================================================
    /** The pattern of slot 0 … 29; null outside or when the pool has no such id. */
    PatternModel* getPattern (int slot) const;
    /** The patterns of all slots in slot order, missing ids skipped. */
    juce::Array<PatternModel*> getAllPatterns() const;
    /** Ids of the active parent patterns in slot order (with startHereOnly only start-here ones). */
    juce::Array<int> getActivePatterns (bool startHereOnly) const;
    /** The n-th active pattern counted from 1; null when there are fewer. */
    PatternModel* getActivePattern (int n) const;
    int countActivePatterns() const;
    int countActiveParentPatterns() const;
    PatternModel* getFirstActiveParentPattern() const;
    /** Slot of the n-th (from 0) active parent; -1 when there are not that many. */
    int findActivePatternSlot (int n) const;
    /** Slot of the last member (parent or last active child) of group n (from 0); -1 without it. */
    int findParentPatternSlot (int n) const;
    /** The id and the ids of the active children that follow it. */
    juce::Array<int> getPatternGroup (int id) const;
    /** Whether the page gives the note engine anything to do on its own. */
    bool hasContent() const;
    void addPatternId (int id) { patternIds.add (id); }
    juce::Array<int> getPatternIds() const { return patternIds; }

    /** Copies the source's active patterns into the slots from position on; nothing (and an empty list)
        when they would not fit. Returns the patterns written. */
    juce::Array<PatternModel*> copyActivePatternsFrom (const PageModel& source, int position);
    /** Inserts a copy of the source's group sourceGroupIndex behind this page's group groupIndex as its
        children (as parents at the start when there is no such group). Returns the inserted patterns. */
    juce::Array<PatternModel*> copyPatternGroupFrom (int groupIndex, const PageModel& source, int sourceGroupIndex);

    //==============================================================================
    InputTransformer* getInputTransformer() { return &inputTransformer; }
    const InputTransformer* getInputTransformer() const { return &inputTransformer; }
    ScaleModel* getScaleModel() { return &scaleModel; }
    const ScaleModel* getScaleModel() const { return &scaleModel; }
    PageHost& getHost() const { return host; }

    int getIndex() const { return index; }
    int getPatternTriggerType() const { return patternTriggerType; }
    int getArpType() const { return arpType; }
    double getSwing() const { return swing; }
    int getSwingType() const { return swingType; }
    double getSpeedModificator() const { return speedModificator; }
    int getOctShift() const { return octShift; }
    juce::String getPresetName() const { return presetName; }
    int getDeterministicFactor() const { return deterministicFactor; }
    juce::String getTags() const { return tags; }
    /** A sub-project has written into the page before; stored without a message. */
    bool getSubProjectGeneratedDataBefore() const { return subProjectGeneratedDataBefore; }
    void setSubProjectGeneratedDataBefore (bool written) { subProjectGeneratedDataBefore = written; }

private:
    void actionListenerCallback (const juce::String& message) override;
    void engineReset();
    PatternModel* insertPatternAt (int position, const PatternModel& source, juce::Array<PatternModel*>& result);

    PageHost& host;
    int index;
    bool silent = false;
    int patternTriggerType = 1;
    juce::Array<int> patternIds;
    int arpType = 0;
    double swing = 0.5;
    int swingType = 16;
    int octShift = 0;
    juce::String presetName;
    int deterministicFactor = -1;
    juce::String tags;
    ScaleModel scaleModel;
    InputTransformer inputTransformer;
    double speedModificator = 1.0;
    bool subProjectGeneratedDataBefore = false;

    JUCE_DECLARE_NON_COPYABLE (PageModel)
};
