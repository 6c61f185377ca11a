#pragma once

#include "subprojects/SubProject.h"

/**
    The rhythm engine: fills all 30 patterns of the current page with random rhythms, each with a
    random length (3 … max, pattern 0 the max), an evenly spread number of hits (1 … length - 1),
    optional velocity variation, thinning, longer notes and an offbeat shift. The page plays them
    with trigger type 0; "deterministic" decides whether the note engine's choice among them is
    reproducible (factor 1234) or not (-1).
*/
class SubProjectQuibb : public SubProject
{
public:
    explicit SubProjectQuibb (SubProjectHost& host);
    ~SubProjectQuibb() override;

    juce::String getName() const override { return "quibb"; }
    void generate() override;

    bool isGenerating() const noexcept { return generating; }

    /** Ticks per step of a note type ("1/8" 48 … "1/32 T" 8; others 24). */
    static int ticksPerStepOf (const juce::String& noteType);
    /** The length option applied to a drawn length. */
    static int applyLengthOption (const juce::String& option, int length, int maxLength, bool triplet);

    SubProjectParameterDouble velocity;
    SubProjectParameterInt maxLength;
    SubProjectParameterDouble offBeatProbability;
    SubProjectParameterString lengthType;
    SubProjectParameterInt noteDuration;
    SubProjectParameterString deterministic;
    SubProjectParameterString noteLength;
    SubProjectParameterDouble dropOutFactor;

private:
    bool generating = false;
};
