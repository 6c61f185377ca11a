#pragma once

#include "base/UserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The framework's message boxes, file choosers, popup menus and system clipboard. Modal
    questions and the modal save dialog open only on the message thread; asked elsewhere they
    answer as if the user closed them. Message boxes requested off the message thread are posted
    to it. The asynchronous choosers and menus use the framework's asynchronous forms (no modal
    loop inside a host); asked off the message thread they answer "dismissed" on it. */
class FrameworkDialogs : public UserDialogs
{
public:
    /** parent, when given, is the component the boxes, choosers and menus are shown over. */
    explicit FrameworkDialogs (juce::Component* parent = nullptr)
        : parentComponent (parent)
    {
    }

    void setParent (juce::Component* parent) { parentComponent = parent; }

    void showMessage (const juce::String& title, const juce::String& text) override;
    void showWarning (const juce::String& title, const juce::String& text) override;
    bool askTwoButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                        const juce::String& secondButton) override;
    void askTwoButtonsAsync (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                             const juce::String& secondButton, std::function<void (bool)> onAnswer) override;
    int askThreeButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                         const juce::String& secondButton, const juce::String& thirdButton) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter,
                                 bool warnAboutOverwriting) override;
    void chooseFileToOpenAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                FileCallback onChosen) override;
    void chooseFileToSaveAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                bool warnAboutOverwriting, FileCallback onChosen) override;
    void chooseDirectoryAsync (const juce::String& title, const juce::File& start, FileCallback onChosen) override;
    void showMenu (const juce::Array<MenuEntry>& entries, std::function<void (int)> onResult) override;
    juce::String getClipboardText() override;
    void copyToClipboard (const juce::String& text) override;

    /** The framework menu of the entries. */
    static juce::PopupMenu makePopupMenu (const juce::Array<MenuEntry>& entries);

private:
    void showBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);
    void launchChooser (const juce::String& title, const juce::File& start, const juce::String& filter, int flags,
                        FileCallback onChosen);

    juce::Component::SafePointer<juce::Component> parentComponent;
    /** The open or last chooser; a new one replaces it (closing it unanswered). */
    std::unique_ptr<juce::FileChooser> fileChooser;
};
