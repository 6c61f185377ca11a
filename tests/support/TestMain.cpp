#include "support/TestSupport.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // Every test process gets a home of its own, so no test reads or writes the user's folders.
    TestHome::installForProcess();
    TestHome::keepOffOtherDisplays();

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
