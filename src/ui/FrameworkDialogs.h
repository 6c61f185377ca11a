#pragma once

#include "storage/UserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's message boxes, file chooser and system clipboard. Modal questions and the save
    dialog open only on the message thread; asked elsewhere they answer as if the user closed
    them. Message boxes requested off the message thread are posted to it. */
class FrameworkDialogs : public UserDialogs
{
public:
    /** parent, when given, is the component the boxes are shown over. */
    explicit FrameworkDialogs (juce::Component* parent = nullptr)
        : parentComponent (parent)
    {
    }

    void setParent (juce::Component* parent) { parentComponent = parent; }

    void showMessage (const juce::String& title, const juce::String& text) override;
    bool askTwoButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                        const juce::String& secondButton) override;
    int askThreeButtons (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                         const juce::String& secondButton, const juce::String& thirdButton) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter,
                                 bool warnAboutOverwriting) override;
    juce::File chooseDirectory (const juce::String& title, const juce::File& start) override;
    juce::String getClipboardText() override;
    void copyToClipboard (const juce::String& text) override;

private:
    juce::Component::SafePointer<juce::Component> parentComponent;
};
