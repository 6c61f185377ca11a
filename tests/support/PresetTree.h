#pragma once

#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"
#include "support/NullSettingsHost.h"

/**
    Writes a tree of preset files below a folder: preset i lies in "Pack (i % 10)" (one folder deeper,
    in "sub", when i % 7 == 0), is named "Bass" when i % 3 == 0 and "Lead" otherwise, and holds:
    trigger type i % 3; a strum on its first step when i is odd; a stop when i % 5 == 0; a second,
    chord pattern when i % 4 == 0.
*/
struct PresetTree
{
    static juce::File fileOf (const juce::File& folder, int i)
    {
        auto parent = folder.getChildFile ("Pack " + juce::String (i % 10));
        if (i % 7 == 0)
            parent = parent.getChildFile ("sub");
        return parent.getChildFile ((i % 3 == 0 ? "Bass " : "Lead ") + juce::String (i).paddedLeft ('0', 4) + ".pge");
    }

    static bool hasStrum (int i) { return i % 2 == 1; }
    static int triggerType (int i) { return i % 3; }

    static juce::String pageText (LoadSave& loadSave, int i, int triggerTypeToUse)
    {
        TestPageHost host;
        PageModel page (host, 0);
        page.setPatternTriggerType (triggerTypeToUse);
        auto* first = page.getPattern (0);
        first->setFromText (juce::String (hasStrum (i) ? "0S(2)" : "0") + (i % 5 == 0 ? "|#" : "|-") + "|1|-");
        first->setActive (1, true);
        if (i % 4 == 0)
        {
            auto* second = page.getPattern (1);
            second->setFromText ("0|-|-|-");
            second->setMode (2);
            second->setActive (1, true);
        }
        return LoadSave::toDocumentText (*loadSave.writePageXml (page, 0, false));
    }

    static void write (LoadSave& loadSave, const juce::File& folder, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto file = fileOf (folder, i);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (pageText (loadSave, i, triggerType (i)), false, false, "\r\n");
        }
    }
};
