#pragma once

#include <juce_core/juce_core.h>

/**
    What the storage services ask of the user and of the desktop: message boxes, questions, the
    save dialog and the clipboard. The plug-in uses FrameworkDialogs; tests script the answers.

    Questions and the save dialog are modal and belong to the message thread: callers ask them
    only there. A message box may be requested from any thread and is shown later on the message
    thread.
*/
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    /** A box without icon and one button "OK"; returns at once. */
    virtual void showMessage (const juce::String& title, const juce::String& text) = 0;

    /** Two buttons; true for the first, false for the second or when the box is closed. */
    virtual bool askTwoButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                const juce::String& secondButton) = 0;

    /** Three buttons; 1, 2 or 3 for the button chosen; closing the box counts as the third. */
    virtual int askThreeButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                 const juce::String& secondButton, const juce::String& thirdButton) = 0;

    /** A save dialog; the chosen file, or a default File when cancelled. */
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter,
                                         bool warnAboutOverwriting) = 0;

    /** A directory chooser; the chosen folder, or a default File when cancelled. */
    virtual juce::File chooseDirectory (const juce::String& title, const juce::File& start) = 0;

    virtual juce::String getClipboardText() = 0;
    virtual void copyToClipboard (const juce::String& text) = 0;
};
