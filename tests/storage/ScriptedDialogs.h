#pragma once

#include "storage/UserDialogs.h"

#include <deque>

/** Answers questions from a script and records everything that was shown or asked. */
class ScriptedDialogs : public UserDialogs
{
public:
    void showMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }

    bool askTwoButtons (const juce::String& title, const juce::String&, const juce::String&, const juce::String&) override
    {
        questions.add (title);
        return next (0) == 1;
    }

    int askThreeButtons (const juce::String& title, const juce::String&, const juce::String&, const juce::String&,
                         const juce::String&) override
    {
        questions.add (title);
        return next (3);
    }

    juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter, bool) override
    {
        questions.add (title + " " + start.getFileName() + " " + filter);
        if (chosenFiles.empty())
            return {};
        auto file = chosenFiles.front();
        chosenFiles.pop_front();
        return file;
    }

    juce::File chooseDirectory (const juce::String& title, const juce::File& start) override
    {
        questions.add (title + " " + start.getFullPathName());
        if (chosenFiles.empty())
            return {};
        auto file = chosenFiles.front();
        chosenFiles.pop_front();
        return file;
    }

    juce::String getClipboardText() override { return clipboard; }
    void copyToClipboard (const juce::String& text) override { clipboard = text; }

    std::deque<int> answers;
    std::deque<juce::File> chosenFiles;
    juce::StringArray messages;
    juce::StringArray questions;
    juce::String clipboard;

private:
    int next (int whenUnscripted)
    {
        if (answers.empty())
            return whenUnscripted;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
