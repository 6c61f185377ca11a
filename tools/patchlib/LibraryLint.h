#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class PluginModel;

/**
    "patchlib lint": the faults of a patch library text that break patches silently, where the
    loader and the interpreter ignore what they cannot use. The text is read line by line as the
    loader reads it (comments cut, reading paused and resumed, definitions applied), and then
    loaded with the generator model's own loader to check the patches it makes.

    Rules (the name in brackets is printed with each finding):
    - [page-block] a page section without exactly one page block (container text) that decodes;
    - [page-sections] a patch with no page section or with more than one;
    - [target] an "Action target: n" that names no active pattern of the section's page (every
      action after it does nothing);
    - [define-substring] a DEFINE name that is part of another DEFINE's name or value, or that
      occurs inside a longer word (every occurrence is replaced);
    - [collection-order] a collection used (random line, "Spawn collection:", "Collection for
      collection:", an action) above its definition, or never defined;
    - [shared-collection] a collection drawn by more than one random line (the loader's draws
      share one pool, so the entries repeat);
    - [random-then] "THEN" on a random line;
    - [unknown-action] an action name the interpreter does not know;
    - [argument-count] an action with an argument count or value it does not take;
    - [condition-after-event] a condition written after "IfEventChordChange_(" (it is not tested);
    - [unknown-condition] a statement that starts with "If" and is no known condition;
    - [run-dependent] an event variable outside an event statement, or "currentRunNumberOfSteps"
      in a section whose result is kept between runs;
    - [property-outside-page] "Velocity:", "Pitch:" or "Input:" above the first page section;
    - [duplicate-name] two definitions with the same "Name:";
    - [name-keywords] a patch whose name gives it no tag or no preview sound;
    - [metre-tag] a patch named "waltz" without the tag "3/4", or "six-eight" without "6/8";
    - [unknown-statement] a line or statement part that nothing reads (a misspelt keyword);
    - [bounds] a spawn count or a collection beyond what the loader takes (it cuts them).
*/
namespace LibraryLint
{
struct Finding
{
    juce::String rule;
    /** 1-based line of the library text; 0 when the finding is about a loaded patch. */
    int line = 0;
    /** The definition's "Name:" (or a loaded patch's display name) when known. */
    juce::String patch;
    juce::String text;

    juce::String toString() const;
};

std::vector<Finding> lint (PluginModel& model, const juce::String& libraryText);
} // namespace LibraryLint
