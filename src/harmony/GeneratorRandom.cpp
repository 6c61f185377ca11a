/*
 * Serves draws from the script first, then from the seeded generator.
 */
#include "harmony/GeneratorRandom.h"

GeneratorRandom::GeneratorRandom()
{
    random.setSeedRandomly();
}

GeneratorRandom::GeneratorRandom (juce::int64 seed)
    : random (seed)
{
}

GeneratorRandom::GeneratorRandom (std::vector<int> scriptedDraws, juce::int64 seed)
    : random (seed),
      script (std::move (scriptedDraws))
{
}

int GeneratorRandom::nextInt (int maxValue)
{
    if (scriptPosition < script.size())
    {
        const int value = script[scriptPosition++];
        if (maxValue < 1)
            return 0;
        const int reduced = value % maxValue;
        // A negative scripted value wraps upward: −1 with maxValue 4 gives 3.
        return reduced < 0 ? reduced + maxValue : reduced;
    }
    if (maxValue < 1)
    {
        // The discarded draw keeps later values the same as when maxValue is valid.
        random.nextInt();
        return 0;
    }
    return random.nextInt (maxValue);
}
