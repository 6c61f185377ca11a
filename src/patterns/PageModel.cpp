/*
 * Holds one page: its playback settings, scale, input transformer and the ids of its pattern
 * slots, whose patterns live in the host's pool. Each setter ignores an unchanged value, may stop
 * parts of the page engine through the host, and then reports through sendGuarded. sendGuarded
 * drops the message while the page is silent and otherwise advances the host's change number. Slot
 * queries walk patternIds in order. An active pattern with input source 0 or more is a group
 * parent, and the following ones with source -1 are its children; the copy and insert methods keep
 * to that layout.
 */
#include "patterns/PageModel.h"

#include "patterns/PageHost.h"
#include "patterns/PatternModel.h"

// One pattern is made per slot up front. A slot for which the pool returns null is left out, so
// patternIds may hold fewer than numSlots ids.
PageModel::PageModel (PageHost& owner, int pageIndex)
    : host (owner),
      index (pageIndex)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (auto* pattern = host.getPatternPool().createPattern (PatternModel::defaultText, &host))
        {
            pattern->setPage (this);
            patternIds.add (pattern->getId());
        }
    }
    // The transformer is quiet under the same conditions as the page, and its messages are passed
    // on through actionListenerCallback and sendGuarded.
    inputTransformer.setQuietWhen ([this] { return isSilent(); });
    inputTransformer.addActionListener (this);
}

PageModel::~PageModel()
{
    inputTransformer.removeActionListener (this);
    auto& pool = host.getPatternPool();
    for (auto id : patternIds)
    {
        // A page whose index is past lastRealPageIndex releases its patterns to the pool. Other
        // pages only detach the patterns that still point at them and leave those patterns in the
        // pool.
        if (index > lastRealPageIndex)
            pool.releasePattern (id);
        else if (auto* pattern = pool.getPattern (id); pattern != nullptr && pattern->getPage() == this)
            pattern->setPage (nullptr);
    }
}

void PageModel::actionListenerCallback (const juce::String& message)
{
    sendGuarded (message);
}

bool PageModel::isSilent() const
{
    // A page past lastRealPageIndex is always silent, so it never sends a message or touches the
    // change number.
    return index > lastRealPageIndex || silent || host.isLoading();
}

void PageModel::sendGuarded (const juce::String& message)
{
    if (isSilent())
        return;
    // The change number wraps to 0 after 997: 997 + 1 gives 998 % 998 = 0.
    if (host.shouldReportChangeToHost())
        host.setInternalChangeNumber ((host.getInternalChangeNumber() + 1) % 998);
    sendActionMessage (message);
}

void PageModel::sendGuarded (const char* message)
{
    // Silence is checked before building a juce::String, so a silent page does no conversion.
    if (! isSilent())
        sendGuarded (juce::String (message));
}

void PageModel::sendToAllPatterns (const juce::String& message)
{
    // Each pattern applies its own guard, not the page's.
    for (auto* pattern : getAllPatterns())
        pattern->sendGuarded (message);
}

void PageModel::engineReset()
{
    host.releaseAllTriggeredPatterns();
    host.finishSequencePlayers();
}

//==============================================================================
void PageModel::setPatternTriggerType (int type)
{
    if (patternTriggerType == type)
        return;
    patternTriggerType = type;
    // Changing the trigger type stops triggered patterns and ends sequence players first; type 2
    // also restarts the playback position.
    engineReset();
    if (type == 2)
        host.resetPlaybackPosition();
    sendGuarded ("patternTriggerTypeChange");
}

void PageModel::setArpType (int type)
{
    if (arpType == type)
        return;
    arpType = type;
    engineReset();
    sendGuarded ("arpTypeChange");
}

void PageModel::setSwing (double newSwing)
{
    if (swing == newSwing)
        return;
    swing = newSwing;
    sendGuarded ("swingChange");
}

void PageModel::setSwingType (int type)
{
    if (swingType == type)
        return;
    swingType = type;
    // This only stops triggered patterns; trigger and arp type changes also end the sequence
    // players.
    host.releaseAllTriggeredPatterns();
    sendGuarded ("swingTypeChange");
}

void PageModel::setSpeedModificator (double factor)
{
    if (speedModificator == factor)
        return;
    speedModificator = factor;
    sendGuarded ("speedModificatorChange");
}

void PageModel::setOctShift (int newOctShift)
{
    if (octShift == newOctShift)
        return;
    octShift = newOctShift;
    sendGuarded ("octShiftChange");
}

void PageModel::setPresetName (const juce::String& name)
{
    if (presetName == name)
        return;
    presetName = name;
    sendGuarded ("presetNameChange");
}

void PageModel::setDeterministicFactor (int factor)
{
    if (deterministicFactor == factor)
        return;
    deterministicFactor = factor;
    sendGuarded ("deterministicFactorChange");
}

void PageModel::setTags (const juce::String& newTags)
{
    if (tags == newTags)
        return;
    tags = newTags;
    sendGuarded ("tagsChange");
}

void PageModel::reset (bool settingsToo, bool resetChannel)
{
    // Settings go through their setters, so only values that really change send a message and
    // advance the change number. The arp type, transformer and patterns are reset in any case, the
    // patterns without their settings.
    if (settingsToo)
    {
        setSwing (0.5);
        setSwingType (16);
        setSpeedModificator (1.0);
        setOctShift (0);
        setPresetName ({});
        setDeterministicFactor (-1);
        scaleModel.setRootNote (0);
        scaleModel.setScaleNumber (ScaleModel::chromaticScale);
        scaleModel.updateText();
        setTags ({});
    }
    setArpType (0);
    inputTransformer.reset();
    for (int slot = 0; slot < patternIds.size(); ++slot)
        if (auto* pattern = getPattern (slot))
            pattern->reset (false, resetChannel);
}

//==============================================================================
PatternModel* PageModel::getPattern (int slot) const
{
    // A slot past numSlots or past the ids held gives null, as does an id the pool no longer
    // knows.
    if (! juce::isPositiveAndBelow (slot, juce::jmin (numSlots, patternIds.size())))
        return nullptr;
    return host.getPatternPool().getPattern (patternIds[slot]);
}

juce::Array<PatternModel*> PageModel::getAllPatterns() const
{
    juce::Array<PatternModel*> result;
    for (auto id : patternIds)
        if (auto* pattern = host.getPatternPool().getPattern (id))
            result.add (pattern);
    return result;
}

juce::Array<int> PageModel::getActivePatterns (bool startHereOnly) const
{
    juce::Array<int> ids;
    for (auto* p : getAllPatterns())
        if (p->isActive() == 1 && p->getInputSource() >= 0 && (! startHereOnly || p->getStartHere() != 0))
            ids.add (p->getId());
    return ids;
}

PatternModel* PageModel::getActivePattern (int n) const
{
    int count = 0;
    // n counts from 1 over all active patterns, parents and children alike; n of 0 or less never
    // matches.
    for (auto* p : getAllPatterns())
        if (p->isActive() == 1 && ++count == n)
            return p;
    return nullptr;
}

int PageModel::countActivePatterns() const
{
    int count = 0;
    for (auto* p : getAllPatterns())
        if (p->isActive() == 1)
            ++count;
    return count;
}

int PageModel::countActiveParentPatterns() const
{
    return getActivePatterns (false).size();
}

PatternModel* PageModel::getFirstActiveParentPattern() const
{
    for (auto* p : getAllPatterns())
        if (p->isActive() == 1 && p->getInputSource() >= 0)
            return p;
    return nullptr;
}

int PageModel::findActivePatternSlot (int n) const
{
    int count = 0;
    for (int slot = 0; slot < patternIds.size(); ++slot)
    {
        const auto* p = getPattern (slot);
        // Unlike getActivePattern, n counts from 0 here, and only parents count.
        if (p != nullptr && p->isActive() == 1 && p->getInputSource() >= 0 && count++ == n)
            return slot;
    }
    return -1;
}

int PageModel::findParentPatternSlot (int n) const
{
    if (n < 0)
        return -1;
    // Finds the last slot of parent group n, counted from 0: the parent's own slot or its last
    // active child. Example: for slots P, C, C, P and n 0, the first P makes group 0 with lastSlot
    // 0. The children move lastSlot to 2, and the next P finds group == n and returns 2. Children
    // before any parent are ignored.
    int group = -1;
    int lastSlot = -1;
    for (int slot = 0; slot < patternIds.size(); ++slot)
    {
        const auto* p = getPattern (slot);
        if (p == nullptr || p->isActive() != 1)
            continue;
        if (p->getInputSource() >= 0)
        {
            if (group == n)
                return lastSlot;
            ++group;
            lastSlot = slot;
        }
        else if (p->getInputSource() == -1 && group >= 0)
        {
            lastSlot = slot;
        }
    }
    // The final group ends at the last slot seen; an n past the number of groups gives -1.
    return group == n ? lastSlot : -1;
}

juce::Array<int> PageModel::getPatternGroup (int id) const
{
    juce::Array<int> group;
    // The group is the given id followed by the active children right after it, up to the next
    // pattern whose input source is not -1. Inactive children are skipped but do not end the
    // group. An id not on this page gives an empty array.
    const int start = patternIds.indexOf (id);
    if (start < 0)
        return group;
    group.add (id);
    for (int slot = start + 1; slot < patternIds.size(); ++slot)
    {
        const auto* p = getPattern (slot);
        if (p == nullptr)
            continue;
        if (p->getInputSource() != -1)
            break;
        if (p->isActive() == 1)
            group.add (p->getId());
    }
    return group;
}

bool PageModel::hasContent() const
{
    // With a trigger type other than 0, a scale used by the page's transformer or the instance's
    // counts as content.
    if (patternTriggerType != 0)
    {
        const auto* instance = host.getInputTransformer();
        if (inputTransformer.usesScale() || (instance != nullptr && instance->usesScale()))
            return true;
    }
    for (auto* p : getAllPatterns())
        if (p->needsOwnNoteHandling())
            return true;
    return false;
}

//==============================================================================
juce::Array<PatternModel*> PageModel::copyActivePatternsFrom (const PageModel& source, int position)
{
    juce::Array<PatternModel*> result;
    // All active patterns of source must fit from position onward, or nothing is copied. Example:
    // 3 active patterns at position 10 need numSlots of at least 13. Copies keep source order in
    // consecutive slots.
    if (position < 0 || position + source.countActivePatterns() > numSlots)
        return result;
    for (auto* from : source.getAllPatterns())
    {
        if (from->isActive() == 0)
            continue;
        if (auto* target = getPattern (position))
        {
            // When both are one page, a pattern that lands on itself is not copied but is still
            // counted in the result.
            if (target != from)
                host.copyPattern (*from, *target);
            result.add (target);
        }
        ++position;
    }
    return result;
}

PatternModel* PageModel::insertPatternAt (int position, const PatternModel& source, juce::Array<PatternModel*>& result)
{
    // The pattern in the last slot is overwritten with source and its id is moved to position.
    // Slots from position onward shift one later, and the old last pattern's content is lost.
    const int last = juce::jmin (numSlots, patternIds.size()) - 1;
    if (position < 0 || position > last)
        return nullptr;
    auto* target = getPattern (last);
    if (target == nullptr)
        return nullptr;

    // This is read before the copy overwrites the target.
    const bool wasChild = target->getInputSource() == -1;
    host.copyPattern (source, *target);
    patternIds.insert (position, patternIds.removeAndReturn (last));

    if (wasChild)
    {
        // The trailing group lost its last child: switch it off.
        int groupStart = 0;
        // Searches back from the last slot for the nearest active pattern with input source
        // exactly 0. Every pattern from that slot to the end is then switched off; if none is
        // found, groupStart stays 0 and every slot is switched off.
        for (int slot = last; slot >= 0; --slot)
        {
            const auto* p = getPattern (slot);
            if (p != nullptr && p->isActive() == 1 && p->getInputSource() == 0)
            {
                groupStart = slot;
                break;
            }
        }
        for (int slot = groupStart; slot <= last; ++slot)
            if (auto* p = getPattern (slot))
                p->setActive (0, true);
        // When the switched-off range covers the inserted pattern, it is neither returned nor
        // added to result; a groupStart of 0 is not treated this way.
        if (groupStart != 0 && groupStart <= position)
            return nullptr;
    }
    result.addIfNotAlreadyThere (target);
    return target;
}

juce::Array<PatternModel*> PageModel::copyPatternGroupFrom (int groupIndex, const PageModel& source, int sourceGroupIndex)
{
    juce::Array<PatternModel*> result;
    // behind is the last slot of this page's group groupIndex, or -1 when there is none, and then
    // copying starts at slot 0.
    const int behind = findParentPatternSlot (groupIndex);
    int position = behind + 1;
    if (position >= numSlots)
        return result;

    const int parents = source.countActiveParentPatterns();
    if (parents == 0 || ! juce::isPositiveAndBelow (sourceGroupIndex, parents))
        return result;
    // first is the source group's parent slot and last is its final child. Either is -1 when the
    // group is not found, and then the loop below copies nothing.
    const int first = source.findActivePatternSlot (sourceGroupIndex);
    const int last = source.findParentPatternSlot (sourceGroupIndex);

    // Copy the source group first: inserting into this page may move the source's slots when both are one page.
    juce::Array<PatternModel*> sourcePatterns;
    for (int slot = first; slot >= 0 && slot <= last; ++slot)
        if (auto* p = source.getPattern (slot))
            sourcePatterns.add (p);

    for (auto* from : sourcePatterns)
    {
        if (position >= numSlots)
            break;
        // Each insert uses the next slot. result gains each inserted pattern unless its insert
        // switched off the group that holds it.
        insertPatternAt (position++, *from, result);
    }
    for (auto* p : result)
        p->setInputSource (behind != -1 ? -1 : 0);
    return result;
}
