/*
 * Keeps the path of the file to offer and hands it to the framework's external drag as a copy-only
 * file.
 */
#include "ui/MidiDragDropComponent.h"

void MidiDragDropComponent::setFilePath (const juce::String& path)
{
    filePath = path;
    repaint();
}

bool MidiDragDropComponent::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                                  juce::StringArray& files, bool& canMoveFiles)
{
    // An empty path refuses the external drop.
    if (filePath.isEmpty())
        return false;
    files.add (filePath);
    canMoveFiles = false;
    return true;
}
