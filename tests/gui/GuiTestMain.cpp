// The main of corvalis_gui_tests: the tests run on the main thread, which is the framework's
// message thread; they pump its dispatch loop themselves while they wait (RealWindow::pumpUntil).
#include "support/TestSupport.h"

#include "DisplayWindowReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // A home of its own, so no test reads or writes the user's folders.
    TestHome::installForProcess();

    ::testing::InitGoogleTest (&argc, argv);
    // As a host does: an X error is no reason to end the process.
    DisplayWindowReader::reportErrorsInsteadOfExiting();
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();

    // Windows a failed test left open close while the framework is still there.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i))
            c->removeFromDesktop();
    return result;
}
