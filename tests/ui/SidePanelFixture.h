#pragma once

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"
#include "ui/ModificatorComponentsHolder.h"
#include "ui/SwingAndOctavePanel.h"
#include "ui/TagSearchPanel.h"

#include <gtest/gtest.h>

/** A plug-in model with its side panel at the size the patches page gives it. */
class SidePanelFixture : public testing::Test
{
protected:
    static constexpr int panelWidth = 350;
    static constexpr int panelHeight = 483;

    /** A library of one-section patches with the given names, tagged from their names. */
    void loadLibrary (const juce::StringArray& names)
    {
        juce::String text;
        for (const auto& name : names)
            text << "Name: " << name << "\nPage 1:\n---\n";
        generator.loadPatchLibraryFromText (text);
        generator.applyAutomaticTagsFromNames();
        generator.filterPatches();
    }

    ModificatorComponentsHolder& openPanel()
    {
        panel = std::make_unique<ModificatorComponentsHolder> (pluginModel);
        panel->setBounds (0, 0, panelWidth, panelHeight);
        return *panel;
    }

    SwingAndOctavePanel& swingPanel()
    {
        auto* content = panel->getSwingAndOctavePanel();
        EXPECT_NE (content, nullptr);
        return *content;
    }

    TagSearchPanel& searchPanel()
    {
        auto* content = panel->getTagSearchPanel();
        EXPECT_NE (content, nullptr);
        return *content;
    }

    /** Delivers the model's messages to the panel and returns them. */
    juce::StringArray deliver() { return messages.take(); }

    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    MessageRecorder messages{ generator };
    std::unique_ptr<ModificatorComponentsHolder> panel;
};

/** Mouse gestures sent straight to a component, as the desktop would deliver them. */
class MouseGesture
{
public:
    MouseGesture (juce::Component& target, juce::Point<float> start)
        : component (target),
          downPosition (start),
          downTime (juce::Time::getCurrentTime())
    {
        component.mouseDown (make (start, juce::ModifierKeys::leftButtonModifier, false));
        last = start;
    }

    void moveTo (juce::Point<float> position)
    {
        dragged = true;
        component.mouseDrag (make (position, juce::ModifierKeys::leftButtonModifier, true));
        last = position;
    }

    void release() { component.mouseUp (make (last, juce::ModifierKeys::leftButtonModifier, dragged)); }

    /** A click: press and release at one point. */
    static void click (juce::Component& target, juce::Point<float> at) { MouseGesture (target, at).release(); }

private:
    juce::MouseEvent make (juce::Point<float> position, juce::ModifierKeys mods, bool wasDragged) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                 juce::Time::getCurrentTime(), downPosition, downTime, 1, wasDragged);
    }

    juce::Component& component;
    juce::Point<float> downPosition;
    juce::Time downTime;
    juce::Point<float> last;
    bool dragged = false;
};
