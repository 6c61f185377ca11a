#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A drag area that offers a MIDI file to other applications: it remembers the path of the file
    it exported last and hands it over when a drag that started inside the plug-in leaves its
    window. The drag areas of the patch tiles and of the recorder derive from it.
*/
class MidiDragDropComponent : public juce::Component, public juce::DragAndDropContainer
{
public:
    MidiDragDropComponent() = default;
    ~MidiDragDropComponent() override = default;

    /** Stores the path of the file to offer (empty: none) and repaints. */
    void setFilePath (const juce::String& path);
    const juce::String& getFilePath() const noexcept { return filePath; }

    /** Offers the stored file, copy only; nothing when no file is stored. */
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details, juce::StringArray& files,
                                               bool& canMoveFiles) override;

private:
    juce::String filePath;

    JUCE_DECLARE_NON_COPYABLE (MidiDragDropComponent)
};
