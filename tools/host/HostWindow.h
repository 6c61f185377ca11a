#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The host's top-level window: owns a plug-in editor as its content, takes the editor's size
    and follows it when the editor resizes. The close button calls onCloseButton. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, std::function<void()> onCloseButton);
    ~HostWindow() override;

    void closeButtonPressed() override;

private:
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};
