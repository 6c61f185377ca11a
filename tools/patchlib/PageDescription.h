#pragma once

#include <juce_core/juce_core.h>

class PageModel;
class PluginModel;

/**
    The readable page description: one page of patterns (its trigger type, arpeggio type, input
    transformer and other page settings, and every pattern with its settings and pattern text) as a
    small line-oriented text, the source form of the page templates of the patch library.

        // a comment runs from "//" to the end of the line
        trigger: chords
        transform: closed-root

        pattern
            mode: chord
            step: 1/16
            steps: 0|-|-|-|0|-|-|-

    Page settings come first, then one block per pattern, started by a line "pattern" (optionally
    followed by its slot, 0 … 29; without one the next slot after the previous block). Every other
    line is "key: value"; resources/patches/README.md lists the keys, their names for values and
    their defaults. A description maps onto the real page and pattern models: it is read into a page
    with the models' own setters and the pattern text reader, and written from a page, so that
    description -> page XML -> description -> page XML is exact.
*/
namespace PageDescription
{
/** Resets the page (settings, transformer and every pattern) and reads the description into it.
    On a fault the page is left half-read and the result names the line and the fault. */
juce::Result read (const juce::String& description, PageModel& page);

/** The canonical description of the page: the trigger type, and for each pattern that is active or
    touched (those the page XML keeps) its mode and step length, always; everything else only where
    it differs from the defaults. Step lines hold one bar each. Values the description cannot state
    exactly are reported as a fault. */
juce::Result write (const PageModel& page, juce::String& description);

/** The "lyp1" container text of the page the description gives (page XML as the page writer
    writes it, index 0, with the preset name), built on a scratch page of the model. */
juce::Result encode (PluginModel& model, const juce::String& description, juce::String& container);

/** The description of the page a container text ("lyp1" or "dwp1", as a block or anywhere in a
    longer text) holds. Checked by encoding the result again: a page whose XML the description
    cannot reproduce exactly is refused. */
juce::Result decode (PluginModel& model, const juce::String& containerText, juce::String& description);

/** The page XML document text of the page a description gives (what encode compresses). */
juce::Result toPageXml (PluginModel& model, const juce::String& description, juce::String& xml);
} // namespace PageDescription
