#pragma once

#include <juce_core/juce_core.h>

class InputTransformer;
class PatternModel;

/**
    What a pattern player asks of the page engine that runs it: the patterns by id, the instance's
    own input transformer, the tempo and whether the run is offline, playing or being torn down.
    The plug-in model implements it.

    Every member is called on the thread of the page engine, under its lock.
*/
class PatternPlayerHost
{
public:
    /** The page engine's clock: ticks per quarter note. */
    static constexpr int ticksPerQuarter = 96;

    virtual ~PatternPlayerHost() = default;

    /** The pattern of an id, or null. */
    virtual PatternModel* getPatternById (int id) const = 0;
    /** The instance's own transformer, the last one a pattern falls back to. */
    virtual InputTransformer* getInputTransformer() = 0;

    /** The tempo of the run in beats per minute. */
    virtual double getTempo() const = 0;
    /** True while the run renders offline (a patch generation). */
    virtual bool isOfflineRender() const = 0;
    virtual bool isTransportPlaying() const = 0;
    /** True while the instance is being destroyed: players then leave the patterns alone. */
    virtual bool isDestroying() const = 0;
};
