/*
 * Each question or dialog appends a text line to the matching record and takes its reply from the
 * front of answers or chosenFiles. When a queue is empty, fixed fallbacks apply: 0 for yes/no
 * questions and menus, 3 for three-button questions, and an empty juce::File for file and folder
 * choosers. Tests fill the queues in the order the code under test will ask.
 */
#pragma once

#include "base/UserDialogs.h"

#include <deque>

/** Answers questions, dialogs and menus from a script and records everything that was shown or
    asked. The asynchronous dialogs and menus answer at once, before they return. */
class ScriptedDialogs : public UserDialogs
{
public:
    void showMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }

    void showWarning (const juce::String& title, const juce::String& text) override { warnings.add (title + ": " + text); }

    bool askTwoButtons (const juce::String& title, const juce::String&, const juce::String&, const juce::String&) override
    {
        questions.add (title);
        /* Only a scripted 1 means yes; an unscripted question answers 0 and therefore no. */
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
        /* The synchronous save chooser records only the start file's name, while the async
           choosers record the start's full path. */
        questions.add (title + " " + start.getFileName() + " " + filter);
        return nextFile();
    }

    void chooseFileToOpenAsync (const juce::String& title, const juce::File& start, const juce::String& filter,
                                FileCallback onChosen) override
    {
        questions.add (title + " " + start.getFullPathName() + " " + filter);
        onChosen (nextFile());
    }

    void chooseFileToSaveAsync (const juce::String& title, const juce::File& start, const juce::String& filter, bool,
                                FileCallback onChosen) override
    {
        questions.add (title + " " + start.getFullPathName() + " " + filter);
        onChosen (nextFile());
    }

    void chooseDirectoryAsync (const juce::String& title, const juce::File& start, FileCallback onChosen) override
    {
        questions.add (title + " " + start.getFullPathName());
        onChosen (nextFile());
    }

    /** Records the menu, one line per entry: "[id] text" for items ("-" prefix when disabled,
        "*" when ticked), "# text" for section headers, "---" for separators, "> text" for a
        submenu followed by its entries indented by two blanks. */
    void showMenu (const juce::Array<MenuEntry>& entries, std::function<void (int)> onResult) override
    {
        juce::StringArray lines;
        describeMenu (entries.begin(), entries.end(), {}, lines);
        menus.add (lines.joinIntoString ("\n"));
        /* With no scripted answer the menu reports 0. */
        onResult (next (0));
    }

    /* Walks the entries depth-first, adding two blanks of indent per submenu level. Flags appear
       only on items and submenus, never on separators or headers. For example, a disabled and
       ticked item with id 5 named Copy inside one submenu becomes "  -*[5] Copy". */
    template <typename Iterator>
    static void describeMenu (Iterator begin, Iterator end, const juce::String& indent, juce::StringArray& lines)
    {
        for (auto it = begin; it != end; ++it)
        {
            const auto& entry = *it;
            const juce::String flags = juce::String (entry.enabled ? "" : "-") + (entry.ticked ? "*" : "");
            if (entry.kind == MenuEntry::Kind::separator)
                lines.add (indent + "---");
            else if (entry.kind == MenuEntry::Kind::sectionHeader)
                lines.add (indent + "# " + entry.text);
            else if (entry.kind == MenuEntry::Kind::subMenu)
            {
                lines.add (indent + flags + "> " + entry.text);
                describeMenu (entry.children.begin(), entry.children.end(), indent + "  ", lines);
            }
            else
                lines.add (indent + flags + "[" + juce::String (entry.id) + "] " + entry.text);
        }
    }

    juce::String getClipboardText() override { return clipboard; }
    void copyToClipboard (const juce::String& text) override { clipboard = text; }

    /** Answers of the questions and menus, in order (a menu answers with an item id). */
    std::deque<int> answers;
    std::deque<juce::File> chosenFiles;
    juce::StringArray messages;
    juce::StringArray warnings;
    juce::StringArray questions;
    juce::StringArray menus;
    juce::String clipboard;

private:
    /* Pops the front answer so each scripted answer is used exactly once, in order. */
    int next (int whenUnscripted)
    {
        if (answers.empty())
            return whenUnscripted;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    juce::File nextFile()
    {
        /* An empty queue gives a default-constructed juce::File, which callers see as nothing
           chosen. */
        if (chosenFiles.empty())
            return {};
        auto file = chosenFiles.front();
        chosenFiles.pop_front();
        return file;
    }
};
