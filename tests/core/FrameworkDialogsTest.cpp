/*
 * Checks FrameworkDialogs' questions, file choosers and popup menus. The first test calls all of
 * them from a worker thread: the blocking calls must return their "closed" answers before the
 * thread is joined, and the asynchronous ones must answer "dismissed" through their callbacks once
 * the message loop is pumped. The second test builds menus from MenuEntry lists with
 * makePopupMenu, flattens them with the framework's item iterator into one string per item, and
 * compares ids, texts, ticks, enabled flags and submenu nesting.
 */
#include "core/FrameworkDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// Off the message thread no modal box or dialog may open: the questions answer as if closed,
// and the asynchronous dialogs and menus answer "dismissed" later on the message thread.
TEST (FrameworkDialogs, QuestionsOffTheMessageThreadAnswerAsClosed)
{
    FrameworkDialogs dialogs;
    // The starting values differ from the expected answers (true against false, -1 against 3,
    // "/tmp" against an empty File), so each expectation passes only if the call really overwrote
    // its variable.
    bool answeredYes = true;
    int threeWay = -1;
    juce::File chosen ("/tmp");
    juce::Array<juce::File> chosenLater;
    juce::Array<int> menuResults;
    juce::Array<bool> questionAnswers;
    // Each of the four asynchronous callbacks adds one here when it runs on the message thread, so
    // reaching 4 means every answer arrived there.
    int answersOnTheMessageThread = 0;
    // Both asynchronous file choosers share this callback, which is why chosenLater is expected to
    // hold two empty files.
    const auto onFile = [&] (const juce::File& file)
    {
        chosenLater.add (file);
        answersOnTheMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
    };

    // join() returns only after all blocking calls have returned. The callbacks are checked only
    // after pumpMessagesUntil has run the message loop.
    std::thread (
        [&]
        {
            answeredYes = dialogs.askTwoButtons ("Saving files", "text", "Yes", "No");
            threeWay = dialogs.askThreeButtons ("Overwriting files", "text", "a", "b", "c");
            chosen = dialogs.chooseFileToSave ("Overwrite file", juce::File ("/tmp/x.pge"), "*.pge", true);
            dialogs.chooseFileToOpenAsync ("Open", juce::File ("/tmp"), "*.cps", onFile);
            dialogs.chooseFileToSaveAsync ("Save", juce::File ("/tmp/x.cps"), "*.cps", false, onFile);
            dialogs.askTwoButtonsAsync ("Export option", "text", "Yes", "No",
                                        [&] (bool yes)
                                        {
                                            questionAnswers.add (yes);
                                            answersOnTheMessageThread +=
                                                juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
                                        });
            dialogs.showMenu ({ FrameworkDialogs::MenuEntry::item (1, "One") },
                              [&] (int result)
                              {
                                  menuResults.add (result);
                                  answersOnTheMessageThread +=
                                      juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
                              });
        })
        .join();
    EXPECT_FALSE (answeredYes);
    EXPECT_EQ (threeWay, 3);
    EXPECT_EQ (chosen, juce::File());

    // EXPECT_TRUE fails if pumping messages never brings the count to 4, for example when a
    // callback runs off the message thread or is never called.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return answersOnTheMessageThread == 4; }));
    EXPECT_EQ (questionAnswers, juce::Array<bool> ({ false }));
    EXPECT_EQ (chosenLater, juce::Array<juce::File> ({ juce::File(), juce::File() }));
    // The menu answers 0, not the id 1 of its only item, so a dismissed menu cannot be mistaken
    // for a choice.
    EXPECT_EQ (menuResults, juce::Array<int> ({ 0 }));
}

TEST (FrameworkDialogs, MenuEntriesBecomeTheFrameworkMenu)
{
    using Entry = FrameworkDialogs::MenuEntry;
    // The third argument of item is its enabled flag and the fourth its tick: (424242, "Lock
    // scale", true, true) comes out enabled and ticked, while (1, ..., false) comes out disabled.
    const auto menu =
        FrameworkDialogs::makePopupMenu ({ Entry::sectionHeader ("Settings:"), Entry::item (424242, "Lock scale", true, true),
                                           Entry::separator(), Entry::item (1, "No options available.", false) });

    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators become "---", section headers "# text", and items "id text", followed by "
        // disabled" and " ticked" when those flags apply.
        items.add (item.isSeparator       ? juce::String ("---")
                   : item.isSectionHeader ? "# " + item.text
                                          : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " disabled")
                                                + (item.isTicked ? " ticked" : ""));
    }
    EXPECT_EQ (items, juce::StringArray ("# Settings:", "424242 Lock scale ticked", "---", "1 No options available. disabled"));

    // Submenus nest, ticked and disabled as their entries say; their items keep their ids.
    const auto nested = FrameworkDialogs::makePopupMenu (
        { Entry::item (1, "Top"),
          Entry::subMenu ("Recent",
                          { Entry::item (100, "First"), Entry::subMenu ("Deeper", { Entry::item (1000, "Deep") }, true, true) }),
          Entry::subMenu ("Empty", {}, false) });
    juce::StringArray tree;
    // The second argument makes the iterator descend into submenus, so each submenu's items follow
    // its own entry in depth-first order.
    for (juce::PopupMenu::MenuItemIterator it (nested, true); it.next();)
    {
        const auto& item = it.getItem();
        tree.add (item.subMenu != nullptr
                      ? "> " + item.text + (item.isTicked ? " ticked" : "") + (item.isEnabled ? "" : " disabled")
                      : juce::String (item.itemID) + " " + item.text);
    }
    // "Deeper" is ticked through subMenu's last two arguments, and "Empty", built with enabled
    // false, still appears even though it holds no items.
    EXPECT_EQ (tree,
               juce::StringArray ({ "1 Top", "> Recent", "100 First", "> Deeper ticked", "1000 Deep", "> Empty disabled" }));
}
