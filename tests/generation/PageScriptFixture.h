#pragma once

#include "base/ContainerText.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/** A plug-in model with its generator, and small patches made from section texts. */
class PageScriptFixture : public testing::Test
{
protected:
    /** Without the shipped library: the patches made here get their names as given (a name the
        library already uses would get a counter in front). */
    PageScriptFixture() { generator.loadPatchLibraryFromText ({}); }

    /** Page data ("lyp1" container text) of a page whose first patterns are active with these
        texts; edit may change the page before it is written. */
    juce::String presetData (const juce::StringArray& patternTexts, const std::function<void (PageModel&)>& edit = {})
    {
        PageModel page (pluginModel, 4711);
        for (int i = 0; i < patternTexts.size(); ++i)
        {
            auto* pattern = page.getPattern (i);
            pattern->setFromText (patternTexts[i]);
            pattern->setActive (1, true);
        }
        if (edit)
            edit (page);
        return encodeContainer (LoadSave::toDocumentText (*pluginModel.getLoadSave().writePageXml (page, 0, true)), "lyp1");
    }

    /** A patch named name with one section: the preset data with these pattern texts, "Action
        target: 1", then the statements. */
    std::unique_ptr<PatchModel> makePatch (const juce::String& name, const juce::StringArray& patternTexts,
                                           const juce::StringArray& statements)
    {
        return makePatchFromText ("Name: " + name + "\nPage 1:\nPreset data: " + presetData (patternTexts)
                                  + "\nAction target: 1\n" + statements.joinIntoString ("\n") + "\n");
    }

    std::unique_ptr<PatchModel> makePatchFromText (const juce::String& script)
    {
        auto patch = std::make_unique<PatchModel> (pluginModel, generator);
        patch->setScript (script);
        return patch;
    }

    /** Runs section index of the patch and returns its scratch page. */
    static PageModel& runSection (PatchModel& patch, int index = 0)
    {
        auto* section = patch.getPageScripts()[index];
        section->run();
        return *section->getScratchPage();
    }

    /** The texts of the page's active patterns, joined by " / ". */
    static juce::String activeTexts (const PageModel& page)
    {
        juce::StringArray texts;
        for (auto* pattern : page.getAllPatterns())
            if (pattern->isActive() == 1)
                texts.add (pattern->toTextWhole());
        return texts.joinIntoString (" / ");
    }

    /** The page as its stored element, for comparisons of everything a page keeps. */
    juce::String pageXml (const PageModel& page) { return pluginModel.getLoadSave().writePageXml (page, 0, true)->toString(); }

    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
};
