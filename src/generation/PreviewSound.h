#pragma once

#include <juce_core/juce_core.h>

/**
    The preview sound as the generator sets it: the sound a handed-over part plays with, its
    high-pass and gain, and the output gain kept in the generator's state. The preview
    synthesiser of the plug-in implements it.

    Message thread, or the generation thread under the generator's hand-over lock.
*/
class PreviewSound
{
public:
    /** The empty name selects the default sound. */
    virtual void setSoundName (const juce::String& name) = 0;
    virtual void setHighPass (double frequency, double q) = 0;
    virtual void setSoundGain (float gain) = 0;

    virtual float getOutputGain() const = 0;
    virtual void setOutputGain (float gain) = 0;
    /** Applies the output and sound gains to the gain the audio thread ramps to. */
    virtual void updateGainTarget() = 0;

protected:
    ~PreviewSound() = default;
};
