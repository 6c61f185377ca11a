#pragma once

#include "patterns/PatternPool.h"

#include <juce_core/juce_core.h>

class InputTransformer;
class PatternModel;

/**
    What pages, patterns and steps need of the plug-in model that owns them: the pattern pool, the
    loading flag, the change number, the page engine's resets, the instance's own input transformer
    and the variables store. The plug-in model implements it; tests use a small host of their own.

    Every member is called on the thread that edits the page: the message thread for the instance's
    twelve pages, the generation thread for the scratch pages of patch scripts.
*/
class PageHost
{
public:
    virtual ~PageHost() = default;

    /** The pool that creates, owns and identifies the patterns of every page of the instance. */
    virtual PatternPool& getPatternPool() = 0;

    /** True while the instance restores its state: pages, patterns and steps send nothing then. */
    virtual bool isLoading() const = 0;

    /** Whether a page-level change may advance the change number now. */
    virtual bool shouldReportChangeToHost() const = 0;
    virtual int getInternalChangeNumber() const = 0;
    virtual void setInternalChangeNumber (int number) = 0;

    /** Page engine: stop the patterns started by input notes. */
    virtual void releaseAllTriggeredPatterns() = 0;
    /** Page engine: end the players of chord sequences. */
    virtual void finishSequencePlayers() = 0;
    /** Page engine: start the playback position again (trigger type 2). */
    virtual void resetPlaybackPosition() = 0;

    /** The instance's own transformer, the last one a pattern falls back to; may be null. */
    virtual InputTransformer* getInputTransformer() = 0;

    /** Variables store ("copyStringInputTransformer" and the like); the defaults apply without one. */
    virtual juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const
    {
        juce::ignoreUnused (name);
        return defaultValue;
    }
    virtual void setStringVariable (const juce::String& name, const juce::String& value) { juce::ignoreUnused (name, value); }
    virtual int getIntVariable (const juce::String& name, int defaultValue) const
    {
        juce::ignoreUnused (name);
        return defaultValue;
    }
    virtual double getDoubleVariable (const juce::String& name, double defaultValue) const
    {
        juce::ignoreUnused (name);
        return defaultValue;
    }
    /** Developer entries are shown in menus. */
    virtual bool isDevMode() const { return false; }

    /** Overwrites target with a copy of source, settings, channel and transformer included (the way
        pages copy patterns). The default copies directly; the plug-in model may route it through the
        pattern's stored form. */
    virtual void copyPattern (const PatternModel& source, PatternModel& target);
};
