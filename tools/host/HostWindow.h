#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The host's top-level window around a plug-in editor (owned): it takes the editor's size and
    follows the editor when it resizes itself. The editor sits in a holder component; the window
    resizes the holder, and the holder passes sizes on only to a resizable editor.
    Under load the framework can take the first size the X server reports for a new window
    (1 × 1) for a resize by the window manager and shrink the window to its minimum; the editor
    keeps its size then, and restoreEditorSize() gives the window that size back.
    The close button calls onCloseButton. A window made hidden (shown false) shows with
    setVisible (true); until then the editor is in it, unshown. A bar of the host's own (barHeight
    pixels, 0 for none) can sit above the editor, as hosts put their controls there.
*/
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, std::function<void()> onCloseButton, bool shown = true,
                int barHeight = 0);
    ~HostWindow() override;

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }

    /** Gives the window the size of an editor of fixed size again, when something else resized
        it; true when it had to. */
    bool restoreEditorSize();

    void closeButtonPressed() override;

private:
    struct Bar : juce::Component
    {
        void paint (juce::Graphics&) override;
    };

    struct Holder : juce::Component
    {
        void childBoundsChanged (juce::Component* child) override;
        void resized() override;
        int barHeight = 0;
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Bar bar;
    Holder holder;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};
