/*
 * A test base that owns a page host, a plugin model and a load/save service bound to that model.
 * Its helpers turn a page or a pattern into document text through that service, and fill every
 * slot of a page with data that differs from slot to slot.
 */
#pragma once

#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"

#include <gtest/gtest.h>

/** A load/save service with a page host of its own. */
class StorageFixture : public ::testing::Test
{
protected:
    juce::String pageXml (const PageModel& page, bool withPresetName = false) const
    {
        return LoadSave::toDocumentText (*loadSave.writePageXml (page, 0, withPresetName));
    }

    juce::String patternXml (const PatternModel& pattern) const
    {
        return LoadSave::toDocumentText (*loadSave.writePatternXml (pattern, 0));
    }

    /** Fills every slot with its own steps and settings. */
    static void fillPage (PageModel& page)
    {
        for (int slot = 0; slot < PageModel::numSlots; ++slot)
        {
            auto* pattern = page.getPattern (slot);
            juce::String text;
            /* Slot s gets 3 + s steps. Step numbers with step % 5 == 4 become "#", which is
               checked first; then step % 3 == 1 gives "-"; every other step is a note. For
               example, slot 0 gives "0V(37)S(0){a(50,0)}|-|2V(39)S(2){a(50,2)}". */
            for (int step = 0; step < 3 + slot; ++step)
                text << (step > 0 ? "|" : "")
                     << (step % 5 == 4   ? "#"
                         : step % 3 == 1 ? "-"
                                         : juce::String (slot + step) + "V(" + juce::String (37 + step) + ")S("
                                               + juce::String (step % 4) + "){a(50," + juce::String (step) + ")}");
            pattern->setFromText (text);
            /* Slots 3, 7, 11 and so on are left inactive. Every other slot is set active. */
            pattern->setActive (slot % 4 != 3 ? 1 : 0, true);
            pattern->setWeight (slot + 1);
            pattern->setGate (0.25 + slot / 64.0);
            pattern->setMode (1 + slot % 8);
            pattern->setOctShift (slot % 3 - 1);
            /* Only slots where slot % 5 == 1 are made children, with input source -1. */
            pattern->setInputSource (slot % 5 == 1 ? -1 : 0);
            pattern->setRepeat (slot % 2);
            pattern->setNoteLength (slot % 2 == 0 ? 24 : 12);
        }
        page.setPatternTriggerType (2);
        page.setArpType (1);
        page.setTags ("Pad,Slow");
    }

    TestPageHost host;
    PluginModel model;
    LoadSave loadSave{ model, "Dawnhollow", "1.0" };
};
