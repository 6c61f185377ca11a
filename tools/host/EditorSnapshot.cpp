/*
 * Shows the plug-in's editor in a HostWindow and polls the display every 10 ms for a steady
 * picture. Once restWatch reports the window at rest, it grabs the window at most every 200 ms and
 * crops it to the editor's area. A reading that is not all one colour and equals the one before
 * becomes the picture. end() then stops the dispatch loop, after which finish() writes the PNG.
 */
#include "EditorSnapshot.h"

namespace
{
// How far apart two readings of the window are that must agree, and how long the editor has to
// come to a picture at all (a loaded machine can take seconds to map and paint a window).
constexpr double snapshotReadingGapMs = 200.0;
constexpr double snapshotTimeoutMs = 30000.0;

bool snapshotPixelsAgree (const juce::Image& a, const juce::Image& b)
{
    // Null or differently sized images never agree, so the first reading, compared with the null
    // lastReading, never counts.
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                return false;
    return true;
}

bool snapshotIsOfOneColour (const juce::Image& image)
{
    // It reads pixel (0,0), so it needs a non-empty image.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y) != first)
                return false;
    return true;
}
} // namespace

EditorSnapshot::EditorSnapshot (juce::AudioPluginInstance& p, juce::File file)
    : plugin (p),
      target (std::move (file))
{
}

EditorSnapshot::~EditorSnapshot()
{
    // The timer stops first, so no tick reaches a destroyed window.
    stopTimer();
    window.reset();
}

juce::String EditorSnapshot::whyUnavailable()
{
    DisplayWindowReader reader;
    if (! reader.isConnected())
        return "--snapshot needs an X display (DISPLAY): the plug-in draws its editor into a window of its own, read "
               "from the display; scripts/with-display gives one";
    if (! reader.hasWindowManager())
        return "--snapshot needs a window manager on the display; scripts/with-display runs one";
    return {};
}

bool EditorSnapshot::start (juce::String& reason)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        reason = "the plug-in has no editor";
        return false;
    }
    // Closing the window ends the snapshot as a failure.
    window = std::make_unique<HostWindow> (std::move (editor), [this] { end ("the window was closed"); });
    startMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (10);
    return true;
}

unsigned long EditorSnapshot::windowId() const
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    // The peer's native handle is the X window id; it is 0 when there is no window or peer.
    return peer != nullptr ? static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()))
                           : 0;
}

void EditorSnapshot::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now - startMs > snapshotTimeoutMs)
    {
        end ("the editor came to no steady picture on the display within " + juce::String (snapshotTimeoutMs / 1000.0) + " s");
        return;
    }

    // Events the framework read while painting reach it now (DisplayWindowReader::wake).
    displayReader.wake (windowId());
    // A true from restoreEditorSize restarts the rest watch, so readings wait for the window to
    // settle again.
    if (window->restoreEditorSize())
        restWatch.reset();
    auto* peer = window->getPeer();
    if (peer == nullptr || ! restWatch.check (displayReader, *peer) || now - lastReadingMs < snapshotReadingGapMs)
        return;

    // The editor's part of the window, in the display's pixels.
    const auto area = (window->getEditorArea().toDouble() * peer->getPlatformScaleFactor()).toNearestInt();
    const auto shown = displayReader.grab (windowId());
    auto reading = shown.isNull() ? juce::Image() : shown.getClippedImage (area).createCopy();
    if (! reading.isNull() && ! snapshotIsOfOneColour (reading) && snapshotPixelsAgree (reading, lastReading))
    {
        picture = reading;
        end ({});
        return;
    }
    // A failed or differing reading is what the next one, 200 ms later at the earliest, must
    // match.
    lastReading = reading;
    lastReadingMs = now;
}

void EditorSnapshot::end (const juce::String& failure)
{
    // Only the first end counts, so a later window close does not replace a timeout's reason.
    if (ended)
        return;
    ended = true;
    error = failure;
    stopTimer();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

bool EditorSnapshot::finish (juce::String& reason)
{
    // The editor goes once the dispatch loop has stopped, as the window host's does.
    window.reset();
    if (error.isNotEmpty() || picture.isNull())
    {
        reason = error.isNotEmpty() ? error : "the editor's window gave no picture";
        return false;
    }
    // FileOutputStream writes after the end of an existing file, so the old file is deleted first.
    target.deleteFile();
    juce::FileOutputStream out (target);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (picture, out))
    {
        reason = "cannot write " + target.getFullPathName();
        return false;
    }
    return true;
}
