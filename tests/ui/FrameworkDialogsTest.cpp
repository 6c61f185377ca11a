#include "ui/FrameworkDialogs.h"

#include <gtest/gtest.h>

#include <thread>

// Off the message thread no modal box or dialog may open: the questions answer as if closed.
TEST (FrameworkDialogs, QuestionsOffTheMessageThreadAnswerAsClosed)
{
    FrameworkDialogs dialogs;
    bool answeredYes = true;
    int threeWay = -1;
    juce::File chosen ("/tmp");
    std::thread (
        [&]
        {
            answeredYes = dialogs.askTwoButtons ("Saving files", "text", "Yes", "No");
            threeWay = dialogs.askThreeButtons ("Overwriting files", "text", "a", "b", "c");
            chosen = dialogs.chooseFileToSave ("Overwrite file", juce::File ("/tmp/x.pge"), "*.pge", true);
        })
        .join();
    EXPECT_FALSE (answeredYes);
    EXPECT_EQ (threeWay, 3);
    EXPECT_EQ (chosen, juce::File());
}
