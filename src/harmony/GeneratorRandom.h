#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The random source of one chord-progression generator run. By default it is seeded from the
    system's entropy; a fixed seed or a script of draws makes a run repeatable.
*/
class GeneratorRandom
{
public:
    /** Seeded from the system's entropy. */
    GeneratorRandom();
    explicit GeneratorRandom (juce::int64 seed);
    /** Returns the scripted values in order (each reduced into 0 … max − 1), then draws seeded by seed. */
    GeneratorRandom (std::vector<int> scriptedDraws, juce::int64 seed);

    /** A uniformly distributed integer from 0 to maxValue − 1; 0 (still consuming a draw) for
        maxValue below 1. */
    int nextInt (int maxValue);

private:
    juce::Random random;
    std::vector<int> script;
    size_t scriptPosition = 0;
};
