/*
 * Implements the dialog interface on the framework's alert windows, file choosers and system
 * clipboard. Each blocking question and chooser first checks that it runs on the message thread;
 * if not, it returns the answer that stands for closing: false, 3 or an empty file. Builds without
 * modal loops return the same answers. Only showMessage reaches the message thread from another
 * thread, by posting its box there. The parent is held through a SafePointer, so a deleted parent
 * yields a box with no parent rather than a dangling one.
 */
#include "ui/FrameworkDialogs.h"

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

void FrameworkDialogs::showMessage (const juce::String& title, const juce::String& text)
{
    // The lambda copies the SafePointer and both strings, so a posted call reads the parent as it
    // is when the box opens, which is null if the parent has gone by then.
    auto show = [parent = parentComponent, title, text]
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text, "OK", parent.getComponent()); };
    if (onMessageThread())
        show();
    else
        juce::MessageManager::callAsync (show);
}

bool FrameworkDialogs::askTwoButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                      const juce::String& secondButton)
{
    // A modal box cannot run away from the message thread; false here means the same as the second
    // button or closing.
    if (! onMessageThread())
        return false;
#if JUCE_MODAL_LOOPS_PERMITTED
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, text, firstButton, secondButton,
                                               parentComponent.getComponent());
#else
    juce::ignoreUnused (title, text, firstButton, secondButton);
    return false;
#endif
}

int FrameworkDialogs::askThreeButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                       const juce::String& secondButton, const juce::String& thirdButton)
{
    // 3 is the closing answer, the same value the modal path gives when the box answers 0.
    if (! onMessageThread())
        return 3; // as if closed
#if JUCE_MODAL_LOOPS_PERMITTED
    // The framework's three-button box answers 1, 2 and 0 (for the third button and closing).
    const auto answer = juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::NoIcon, title, text, firstButton,
                                                               secondButton, thirdButton, parentComponent.getComponent());
    // Example: the first button gives 1 and returns 1; the third button or the close box gives 0
    // and returns 3.
    return answer == 0 ? 3 : answer;
#else
    juce::ignoreUnused (title, text, firstButton, secondButton, thirdButton);
    return 3;
#endif
}

juce::File FrameworkDialogs::chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter,
                                               bool warnAboutOverwriting)
{
    if (! onMessageThread())
        return {};
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (title, start, filter);
    // A cancelled chooser returns an empty file, as the off-thread and no-modal-loops cases do, so
    // callers test a single value.
    if (! chooser.browseForFileToSave (warnAboutOverwriting))
        return {};
    return chooser.getResult();
#else
    juce::ignoreUnused (title, start, filter, warnAboutOverwriting);
    return {};
#endif
}

juce::File FrameworkDialogs::chooseDirectory (const juce::String& title, const juce::File& start)
{
    if (! onMessageThread())
        return {};
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (title, start);
    // Cancelling yields the same empty file as the other failure paths.
    if (! chooser.browseForDirectory())
        return {};
    return chooser.getResult();
#else
    juce::ignoreUnused (title, start);
    return {};
#endif
}

juce::String FrameworkDialogs::getClipboardText()
{
    // The clipboard calls make no message-thread check.
    return juce::SystemClipboard::getTextFromClipboard();
}

void FrameworkDialogs::copyToClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}
