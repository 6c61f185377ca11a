#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The host's top-level window around a plug-in editor (owned): it takes the editor's size and
    follows the editor when it resizes itself. As DAWs embed plug-ins, the editor sits in a child
    window of the top-level window (a holder, a desktop component of its own whose X window lies
    in the top-level's, over its whole content area); the window resizes the holder, and the
    holder passes sizes on only to a resizable editor.
    Under load the framework can take the first size the X server reports for a new window
    (1 × 1) for a resize by the window manager and shrink the window to its minimum; the editor
    keeps its size then, and restoreEditorSize() gives the window that size back.
    The close button calls onCloseButton. A window made hidden (shown false) has the editor in it
    and shown inside (the plug-in's own window made and mapped in the holder's), but the top-level
    window stays unmapped, not even a frame on the display, until setVisible (true). A bar of the
    host's own (barHeight pixels, 0 for none) can sit above the editor, as hosts put their controls
    there.
*/
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, std::function<void()> onCloseButton, bool shown = true,
                int barHeight = 0);
    ~HostWindow() override;

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }

    /** The editor's bounds in the top-level window, in the window's (logical) pixels. */
    juce::Rectangle<int> getEditorArea() const;

    /** Gives the window the size of an editor of fixed size again, when something else resized
        it; true when it had to. */
    bool restoreEditorSize();

    void closeButtonPressed() override;

private:
    /** The host's own bar above the editor. */
    struct Bar : juce::Component
    {
        void paint (juce::Graphics&) override;
    };

    /** The window's content: the bar, and below it the area the holder covers. */
    struct Area : juce::Component
    {
        void resized() override;
        juce::Component* holder = nullptr;
        Bar bar;
        int barHeight = 0;
    };

    struct Holder : juce::Component
    {
        Holder();
        void paint (juce::Graphics&) override;
        void childBoundsChanged (juce::Component* child) override;
        void resized() override;
        Area* area = nullptr;
    };

    void embedHolder();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Area area;
    Holder holder;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};
