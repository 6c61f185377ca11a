/*
 * Shows the framework's message boxes, two- and three-button questions, file choosers and popup
 * menus over an optional parent, and reaches the system clipboard. Entry points check
 * onMessageThread first. When that fails, blocking forms return the closed-window answer at once,
 * asynchronous forms post it with answerLater, and message boxes are posted to the message thread
 * and checked again there. Modal forms exist only where the framework permits modal loops;
 * otherwise they also return the closed answer. Asynchronous choosers go through launchChooser,
 * which holds the live chooser in fileChooser.
 */
#include "core/FrameworkDialogs.h"

#include "base/TextUtilities.h"

namespace
{
/** Windows open only on the message thread, and only where there is a display to show them
    on (a host rendering without one gets the answers of a closed window). */
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread()
           && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Where a chooser opens: at start when it is a folder or a file in one, else in the user's
    documents folder (the home folder when there is none), keeping the name a save dialog
    proposes. The framework's own dialog would otherwise open in the process's working folder,
    which in a host is anywhere. */
juce::File chooserStartingPoint (const juce::File& start, bool forSaving)
{
    // juce::File() is never accepted. A start whose parent is a folder is kept as it is even if
    // the file does not exist yet, so a save dialog proposes its name.
    if (start != juce::File() && (start.isDirectory() || start.getParentDirectory().isDirectory()))
        return start;
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Example: "/gone/song.mid" with no /gone folder gives documents/song.mid when saving, and the
    // bare documents folder when opening.
    return forSaving && start.getFileName().isNotEmpty() ? folder.getChildFile (start.getFileName()) : folder;
}

/** Calls back later on the message thread as if the user dismissed the dialog or menu. */
template <typename Callback, typename Answer> void answerLater (Callback callback, Answer answer)
{
    // An empty callback posts nothing. Callback and answer are copied into the posted lambda, so
    // the caller's objects may be gone by the time it runs.
    if (callback)
        juce::MessageManager::callAsync ([callback, answer] { callback (answer); });
}
} // namespace

void FrameworkDialogs::showBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    // The parent travels as a SafePointer, so a parent deleted before a posted call runs yields a
    // box with no parent. The display check is repeated on the message thread at that point.
    auto show = [parent = parentComponent, icon, title, text]
    {
        if (onMessageThread())
            juce::AlertWindow::showMessageBoxAsync (icon, title, text, "OK", parent.getComponent());
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        show();
    else
        juce::MessageManager::callAsync (show);
}

void FrameworkDialogs::showMessage (const juce::String& title, const juce::String& text)
{
    showBox (juce::MessageBoxIconType::NoIcon, title, text);
}

void FrameworkDialogs::showWarning (const juce::String& title, const juce::String& text)
{
    showBox (juce::MessageBoxIconType::WarningIcon, title, text);
}

bool FrameworkDialogs::askTwoButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                      const juce::String& secondButton)
{
    // false is also what the second button and closing the box answer.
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

void FrameworkDialogs::askTwoButtonsAsync (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                           const juce::String& secondButton, std::function<void (bool)> onAnswer)
{
    if (! onMessageThread())
    {
        answerLater (onAnswer, false);
        return;
    }
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::NoIcon)
                             .withTitle (title)
                             .withMessage (text)
                             .withButton (firstButton)
                             .withButton (secondButton)
                             .withAssociatedComponent (parentComponent.getComponent());
    // The first button answers 1; the second and closing the box answer 0.
    juce::AlertWindow::showAsync (options,
                                  [onAnswer] (int result)
                                  {
                                      if (onAnswer)
                                          onAnswer (result == 1);
                                  });
}

int FrameworkDialogs::askThreeButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                       const juce::String& secondButton, const juce::String& thirdButton)
{
    if (! onMessageThread())
        return 3; // as if closed
#if JUCE_MODAL_LOOPS_PERMITTED
    // The framework's three-button box answers 1, 2 and 0 (for the third button and closing).
    const auto answer = juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::NoIcon, title, text, firstButton,
                                                               secondButton, thirdButton, parentComponent.getComponent());
    // Maps 0 to 3 so that results 1, 2 and 3 follow button order and match the 3 returned off the
    // thread or without modal loops.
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
    // Blocks in a modal loop until a file is picked or the chooser is cancelled; cancelling gives
    // the empty File, as off-thread calls do.
    juce::FileChooser chooser (title, chooserStartingPoint (start, true), filter);
    if (! chooser.browseForFileToSave (warnAboutOverwriting))
        return {};
    return chooser.getResult();
#else
    juce::ignoreUnused (title, start, filter, warnAboutOverwriting);
    return {};
#endif
}

void FrameworkDialogs::launchChooser (const juce::String& title, const juce::File& start, const juce::String& filter, int flags,
                                      FileCallback onChosen)
{
    if (! onMessageThread())
    {
        answerLater (onChosen, juce::File());
        return;
    }

    // Only save mode makes chooserStartingPoint keep the proposed file name.
    const bool forSaving = (flags & juce::FileBrowserComponent::saveMode) != 0;
    // Kept as a member because the asynchronous chooser must stay alive until its callback runs.
    // It uses the native dialog and does not treat file packages as folders.
    fileChooser = std::make_unique<juce::FileChooser> (title, chooserStartingPoint (start, forSaving), filter, true, false,
                                                       parentComponent.getComponent());
    fileChooser->launchAsync (flags,
                              [onChosen] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled chooser's result is the empty File, which callers
                                  // must check for.
                                  if (onChosen)
                                      onChosen (chooser.getResult());
                              });
}

void FrameworkDialogs::chooseFileToOpenAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                              FileCallback onChosen)
{
    launchChooser (title, start, filter, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   std::move (onChosen));
}

void FrameworkDialogs::chooseFileToSaveAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                              bool warnAboutOverwriting, FileCallback onChosen)
{
    // The overwrite warning flag is added only when asked for; 0 leaves the other flags as they
    // are.
    launchChooser (title, start, filter,
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | (warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0),
                   std::move (onChosen));
}

void FrameworkDialogs::chooseDirectoryAsync (const juce::String& title, const juce::File& start, FileCallback onChosen)
{
    launchChooser (title, start, {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                   std::move (onChosen));
}

// Builds the menu in entry order, recursing for each sub-menu. Only items carry an id, so only
// they can produce a non-zero result.
juce::PopupMenu FrameworkDialogs::makePopupMenu (const juce::Array<MenuEntry>& entries)
{
    juce::PopupMenu menu;
    for (const auto& entry : entries)
    {
        switch (entry.kind)
        {
            case MenuEntry::Kind::item:
                menu.addItem (entry.id, entry.text, entry.enabled, entry.ticked);
                break;
            case MenuEntry::Kind::sectionHeader:
                menu.addSectionHeader (entry.text);
                break;
            case MenuEntry::Kind::separator:
                menu.addSeparator();
                break;
            case MenuEntry::Kind::subMenu:
                // The children are copied into a juce::Array for the recursive call, one call per
                // nesting level of the entries.
                menu.addSubMenu (entry.text,
                                 makePopupMenu (juce::Array<MenuEntry> (entry.children.data(), (int)entry.children.size())),
                                 entry.enabled, nullptr, entry.ticked);
                break;
        }
    }
    return menu;
}

void FrameworkDialogs::showMenu (const juce::Array<MenuEntry>& entries, std::function<void (int)> onResult)
{
    if (! onMessageThread())
    {
        answerLater (onResult, 0);
        return;
    }

    // The menu opens at the current mouse position, over the parent while it still exists.
    auto options = juce::PopupMenu::Options().withMousePosition();
    if (auto* parent = parentComponent.getComponent())
        options = options.withParentComponent (parent);

    // A dismissed menu gives 0, the same answer as a call made off the message thread.
    makePopupMenu (entries).showMenuAsync (options,
                                           [onResult] (int result)
                                           {
                                               if (onResult)
                                                   onResult (result);
                                           });
}

juce::String FrameworkDialogs::getClipboardText()
{
    // Another application's bytes: broken UTF-8 is cut down before any text function reads it.
    return withValidUtf8 (juce::SystemClipboard::getTextFromClipboard());
}

void FrameworkDialogs::copyToClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}
