// The MIDI drag areas show a dragging hand drawn by the plug-in, not the framework's, whose
// decoder reads outside its buffer when a window on a display asks for it.
#include "ui/DraggingHandCursor.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "ui/PatchModelMidiDragDropComponent.h"
#include "ui/sequencer/RecorderMidiDragDropComponent.h"

#include <gtest/gtest.h>

TEST (DraggingHandCursor, TheMidiDragAreasShowTheHandDrawnHere)
{
    PluginModel pluginModel;
    auto& generator = pluginModel.getGeneratorModel();
    ASSERT_GT (generator.getNumPatches(), 0);
    PatchModelMidiDragDropComponent patchArea (pluginModel, *generator.getPatches()[0]);
    MidiFileRecorder recorder;
    RecorderMidiDragDropComponent recorderArea (recorder);

    const juce::SharedResourcePointer<DraggingHandCursor> hand;
    for (juce::Component* area : std::initializer_list<juce::Component*>{ &patchArea, &recorderArea })
    {
        EXPECT_TRUE (area->getMouseCursor() == hand->get());
        EXPECT_FALSE (area->getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
    }

    // A white hand with a dark outline on a clear ground, the hot spot on the palm.
    const auto image = DraggingHandCursor::drawImage();
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (DraggingHandCursor::size, DraggingHandCursor::size));
    const auto hotSpot = DraggingHandCursor::getHotSpot();
    EXPECT_EQ (image.getPixelAt (hotSpot.x, hotSpot.y), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (DraggingHandCursor::size - 1, DraggingHandCursor::size - 1).getAlpha(), 0);
    int outline = 0;
    for (int x = 0; x < DraggingHandCursor::size; ++x)
        outline += image.getPixelAt (x, 20).getBrightness() < 0.3f && image.getPixelAt (x, 20).getAlpha() > 200 ? 1 : 0;
    EXPECT_GE (outline, 2);
}
