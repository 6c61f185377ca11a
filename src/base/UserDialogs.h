#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/**
    What the storage and harmony services ask of the user and of the desktop: message boxes,
    questions, file dialogs, popup menus and the clipboard. The plug-in uses FrameworkDialogs;
    tests script the answers.

    Questions and the save dialog are modal and belong to the message thread: callers ask them
    only there. A message box may be requested from any thread and is shown later on the message
    thread. The asynchronous dialogs and menus return at once; their answer arrives later, always
    on the message thread (asked off it, they answer as if dismissed). Their callers must not
    rely on still existing when the answer comes.
*/
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    /** A box without icon and one button "OK"; returns at once. */
    virtual void showMessage (const juce::String& title, const juce::String& text) = 0;

    /** A box with a warning icon and one button "OK"; returns at once. */
    virtual void showWarning (const juce::String& title, const juce::String& text) = 0;

    /** Two buttons; true for the first, false for the second or when the box is closed. */
    virtual bool askTwoButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                const juce::String& secondButton) = 0;

    /** The same question without a modal loop: onAnswer gets true for the first button, false
        for the second or when the box is closed, later on the message thread. The default asks
        the modal question (scripted dialogs answer at once). */
    virtual void askTwoButtonsAsync (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                     const juce::String& secondButton, std::function<void (bool)> onAnswer)
    {
        const bool answer = askTwoButtons (title, text, firstButton, secondButton);
        if (onAnswer)
            onAnswer (answer);
    }

    /** Three buttons; 1, 2 or 3 for the button chosen; closing the box counts as the third. */
    virtual int askThreeButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                 const juce::String& secondButton, const juce::String& thirdButton) = 0;

    /** A save dialog; the chosen file, or a default File when cancelled. */
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter,
                                         bool warnAboutOverwriting) = 0;

    /** Called with the chosen file, or with a default File when the dialog was cancelled. */
    using FileCallback = std::function<void (const juce::File&)>;

    /** An open dialog for one existing file, starting at start (a folder or a file; a default
        File, or a folder that is gone, for the user's documents folder), showing the files that
        match filter ("*.cps"). A new dialog replaces one still open. */
    virtual void chooseFileToOpenAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                        FileCallback onChosen) = 0;

    /** A save dialog proposing start (a file in its folder); an existing file is chosen without
        a question unless warnAboutOverwriting. A new dialog replaces one still open. */
    virtual void chooseFileToSaveAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                        bool warnAboutOverwriting, FileCallback onChosen) = 0;

    /** A folder chooser starting at start (a default File, or a folder that is gone, for the
        user's documents folder). A new dialog replaces one still open. */
    virtual void chooseDirectoryAsync (const juce::String& title, const juce::File& start, FileCallback onChosen) = 0;

    /** One line of a popup menu. */
    struct MenuEntry
    {
        enum class Kind
        {
            item,
            sectionHeader,
            separator,
            subMenu
        };

        static MenuEntry item (int id, const juce::String& text, bool enabled = true, bool ticked = false)
        {
            return make (Kind::item, text, id, enabled, ticked);
        }
        static MenuEntry sectionHeader (const juce::String& text) { return make (Kind::sectionHeader, text, 0, false, false); }
        static MenuEntry separator() { return make (Kind::separator, {}, 0, false, false); }
        /** A submenu of further entries; its items' ids share one range with the whole menu. */
        static MenuEntry subMenu (const juce::String& text, const juce::Array<MenuEntry>& entries, bool enabled = true,
                                  bool ticked = false)
        {
            auto entry = make (Kind::subMenu, text, 0, enabled, ticked);
            entry.children.assign (entries.begin(), entries.end());
            return entry;
        }

        Kind kind = Kind::item;
        juce::String text;
        int id = 0; // items only; ids are above 0
        bool enabled = true;
        bool ticked = false;
        std::vector<MenuEntry> children; // submenus only

    private:
        static MenuEntry make (Kind kind, const juce::String& text, int id, bool enabled, bool ticked)
        {
            MenuEntry entry;
            entry.kind = kind;
            entry.text = text;
            entry.id = id;
            entry.enabled = enabled;
            entry.ticked = ticked;
            return entry;
        }
    };

    /** A popup menu at the mouse position; onResult gets the id of the chosen item (in any
        submenu), or 0 when the menu was dismissed. */
    virtual void showMenu (const juce::Array<MenuEntry>& entries, std::function<void (int)> onResult) = 0;

    virtual juce::String getClipboardText() = 0;
    virtual void copyToClipboard (const juce::String& text) = 0;
};
