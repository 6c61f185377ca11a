// Xlib first: the framework's declarations of its X11 functions come with it.
#include <X11/Xlib.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostWindow.h"

HostWindow::HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e, std::function<void()> onCloseButton, bool shown,
                        int barHeight)
    : juce::DocumentWindow ("Corvalis host", juce::Colours::black, juce::DocumentWindow::closeButton, false),
      editor (std::move (e)),
      onClose (std::move (onCloseButton))
{
    area.holder = &holder;
    area.barHeight = std::max (0, barHeight);
    if (area.barHeight > 0)
        area.addAndMakeVisible (area.bar);
    holder.area = &area;
    holder.setSize (std::max (1, editor->getWidth()), std::max (1, editor->getHeight()));
    holder.addAndMakeVisible (*editor);
    area.setSize (holder.getWidth(), holder.getHeight() + area.barHeight);

    // The native title bar leaves the whole X window to the editor, so the window's pixels are the editor's.
    // Both are set before the window goes on the desktop: changing them afterwards makes the
    // framework build its X window again and bring it to the front, which maps it even while the
    // window is hidden.
    setUsingNativeTitleBar (true);
    setResizable (editor->isResizable(), false);
    setContentNonOwned (&area, true);
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
    embedHolder();
    setVisible (shown);
}

HostWindow::~HostWindow()
{
    // The editor goes first, while its window still exists, as hosts close plug-in windows.
    editor.reset();
    holder.removeFromDesktop();
    clearContentComponent();
}

void HostWindow::embedHolder()
{
    // The framework's hosting puts the plug-in's own window into an editor only once the editor
    // shows, as far as the framework's components go, and a top-level window of the framework's
    // is mapped whenever it is visible. A child window of the top-level's can be visible, with the
    // plug-in's window in it, while the top-level stays unmapped: mapped, but not viewable.
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    holder.addToDesktop (0, peer->getNativeHandle());
    holder.setTopLeftPosition (area.getPosition().translated (0, area.barHeight));
    holder.setVisible (true);

    // The framework marks each window of its own as a drop target; the holder takes none (drops
    // reach the plug-in's window through the top-level's proxy), so that whatever looks for the
    // plug-in's window below the host's, as the first window that takes drops, finds it.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (auto* holderPeer = holder.getPeer(); display != nullptr && holderPeer != nullptr)
    {
        const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (holderPeer->getNativeHandle()));
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XDeleteProperty (display, window, XInternAtom (display, "XdndAware", False));
        XSync (display, False);
    }
}

juce::Rectangle<int> HostWindow::getEditorArea() const
{
    // The holder lies where the content is, below the bar.
    return editor->getBounds() + area.getPosition().translated (0, area.barHeight);
}

bool HostWindow::restoreEditorSize()
{
    if (editor->isResizable() || editor->getWidth() <= 0 || editor->getHeight() <= 0
        || area.getBounds().withPosition (0, 0)
               == editor->getBounds().withPosition (0, 0).withHeight (editor->getHeight() + area.barHeight))
        return false;
    setContentComponentSize (editor->getWidth(), editor->getHeight() + area.barHeight);
    return true;
}

void HostWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

void HostWindow::Bar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3a3d42));
    g.setColour (juce::Colours::lightgrey);
    g.drawText ("host controls", getLocalBounds().reduced (8, 0), juce::Justification::centredLeft);
}

void HostWindow::Area::resized()
{
    // The window's size reaches the holder, less the bar.
    bar.setBounds (0, 0, getWidth(), barHeight);
    holder->setSize (getWidth(), std::max (1, getHeight() - barHeight));
}

HostWindow::Holder::Holder()
{
    setOpaque (true);
}

void HostWindow::Holder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void HostWindow::Holder::childBoundsChanged (juce::Component* child)
{
    // The editor resized itself: the holder, and with it the window, take its size.
    if (child != nullptr && child->getWidth() > 0 && child->getHeight() > 0)
        setSize (child->getWidth(), child->getHeight());
}

void HostWindow::Holder::resized()
{
    // Only a resizable editor follows the window.
    if (auto* e = getNumChildComponents() > 0 ? dynamic_cast<juce::AudioProcessorEditor*> (getChildComponent (0)) : nullptr;
        e != nullptr && e->isResizable())
        e->setSize (getWidth(), getHeight());
    area->setSize (getWidth(), getHeight() + area->barHeight);
}
