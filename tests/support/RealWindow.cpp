#include "support/RealWindow.h"

#include "DisplayWindowReader.h"
#include "WindowRestWatch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
DisplayWindowReader& displayReader()
{
    static DisplayWindowReader reader;
    return reader;
}

/** The windows of the RealWindows alive, woken while the tests pump (DisplayWindowReader::wake). */
std::vector<unsigned long>& liveWindows()
{
    static std::vector<unsigned long> windows;
    return windows;
}

juce::String number (int value)
{
    return juce::String (value);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t)(a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

class RealWindow::Frame : public juce::DocumentWindow
{
public:
    Frame (juce::Component& content, const juce::String& title, bool shown)
        : juce::DocumentWindow (title, juce::Colours::black, 0, false)
    {
        holder.addAndMakeVisible (content);
        holder.setSize (content.getWidth(), content.getHeight());
        // Set before the window goes on the desktop: changing it afterwards makes the framework
        // build its X window again and bring it to the front, which maps a hidden window.
        setUsingNativeTitleBar (true);
        setContentNonOwned (&holder, true);
        centreWithSize (getWidth(), getHeight());
        addToDesktop();
        setVisible (shown);
    }

    ~Frame() override
    {
        clearContentComponent();
        holder.removeAllChildren();
    }

    /** Gives the window the content's size again when something else resized it (under load the
        framework can take the first size the X server reports for a new window, 1 × 1, for a
        resize by the window manager and shrink the window to its minimum); true when it had to. */
    bool restoreContentSize()
    {
        auto* content = holder.getChildComponent (0);
        if (content == nullptr || holder.getLocalBounds() == content->getBounds())
            return false;
        setContentComponentSize (content->getWidth(), content->getHeight());
        return true;
    }

    /** Holds the content at its top left, takes its size, and counts the paints that reach it. */
    struct Holder : juce::Component
    {
        void childBoundsChanged (juce::Component* child) override { setSize (child->getRight(), child->getBottom()); }
        void paintOverChildren (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    Holder holder;
};

juce::String RealWindow::whyUnavailable()
{
    const juce::String prefix = "no Xvfb/openbox/xdotool on this machine: ";
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return prefix + "no DISPLAY (ctest runs these tests under scripts/with-display)";
    if (! displayReader().isConnected())
        return prefix + "cannot open the display " + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (! displayReader().hasWindowManager())
        return prefix + "no window manager on the display";
    juce::ChildProcess probe;
    if (! probe.start ("xdotool version", 0) || ! probe.waitForProcessToFinish (5000) || probe.getExitCode() != 0)
        return prefix + "no xdotool";
    return {};
}

RealWindow::RealWindow (juce::Component& c, const juce::String& title)
    : RealWindow (c, Hidden{}, title)
{
    show();
}

RealWindow::RealWindow (juce::Component& c, Hidden, const juce::String& title)
    : content (c),
      frame (std::make_unique<Frame> (c, title, false))
{
    liveWindows().push_back (getWindowId());
}

bool RealWindow::show()
{
    // The pointer starts outside, so the first input enters the window as a hand would, even where
    // the window of an earlier test was.
    runXdotool ({ "mousemove", "0", "0" });
    frame->setVisible (true);
    return waitUntilAtRest();
}

bool RealWindow::waitUntilAtRest (int timeoutMs)
{
    WindowRestWatch watch;
    return pumpUntil (
        [&]
        {
            if (frame->restoreContentSize())
                watch.reset();
            auto* peer = frame->getPeer();
            return peer != nullptr && watch.check (displayReader(), *peer);
        },
        timeoutMs);
}

bool RealWindow::waitUntilAtRest (juce::Component& topLevelWindow, int timeoutMs)
{
    WindowRestWatch watch;
    return pumpUntil (
        [&]
        {
            auto* peer = topLevelWindow.getPeer();
            return peer != nullptr && topLevelWindow.isShowing() && watch.check (displayReader(), *peer);
        },
        timeoutMs);
}

RealWindow::~RealWindow()
{
    auto& windows = liveWindows();
    windows.erase (std::remove (windows.begin(), windows.end(), getWindowId()), windows.end());
    frame.reset();
}

bool RealWindow::isShown()
{
    return displayReader().isViewable (getWindowId());
}

unsigned long RealWindow::getWindowId() const
{
    auto* peer = frame->getPeer();
    return peer != nullptr ? static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()))
                           : 0;
}

juce::Point<int> RealWindow::toWindowPixels (juce::Point<int> contentPosition) const
{
    auto* peer = frame->getPeer();
    if (peer == nullptr)
        return contentPosition;
    const auto inWindow = peer->getComponent().getLocalPoint (&content, contentPosition.toFloat());
    return (inWindow * (float)peer->getPlatformScaleFactor()).roundToInt();
}

bool RealWindow::runXdotool (const juce::StringArray& arguments)
{
    juce::StringArray command{ "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return false;
    // The window keeps answering the X server while xdotool waits on it.
    if (! pumpUntil ([&] { return ! process.isRunning(); }, 30000))
    {
        process.kill();
        return false;
    }
    const auto ok = process.getExitCode() == 0;
    if (! ok)
        ADD_FAILURE() << "xdotool " << arguments.joinIntoString (" ") << ": " << process.readAllProcessOutput();
    // What the X server sent reaches the components.
    pumpFor (20);
    return ok;
}

// The moves go without "--sync": with "--window" xdotool waits for ever when the pointer is already
// at the target. The events of one xdotool run reach the X server in order; buttons go down a
// moment after the pointer arrives, and up a moment later, as a hand clicks (pressed at once,
// a click into a window now and then went missing under load).
bool RealWindow::moveMouse (juce::Point<int> position)
{
    const auto p = toWindowPixels (position);
    return runXdotool ({ "mousemove", "--window", juce::String (getWindowId()), number (p.x), number (p.y) });
}

bool RealWindow::click (juce::Point<int> position, int button, int count)
{
    return clickAt (getWindowId(), toWindowPixels (position), button, count);
}

bool RealWindow::clickWindow (juce::Component& topLevelWindow, juce::Point<int> position, int button)
{
    auto* peer = topLevelWindow.getPeer();
    if (peer == nullptr)
        return false;
    const auto id = static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    const auto inWindow = peer->getComponent().getLocalPoint (&topLevelWindow, position.toFloat());
    return clickAt (id, (inWindow * (float)peer->getPlatformScaleFactor()).roundToInt(), button, 1);
}

bool RealWindow::clickAt (unsigned long windowId, juce::Point<int> p, int button, int count)
{
    // Pressed and released as a hand does, with the pointer in place first.
    juce::StringArray arguments{ "mousemove", "--window", juce::String (windowId), number (p.x), number (p.y), "sleep", "0.02" };
    for (int i = 0; i < count; ++i)
        arguments.addArray ({ "mousedown", number (button), "sleep", "0.02", "mouseup", number (button), "sleep", "0.02" });
    return runXdotool (arguments);
}

bool RealWindow::drag (juce::Point<int> from, juce::Point<int> to, int button)
{
    // In steps, as a hand moves: the framework tells drags from clicks by the distance moved.
    const auto id = juce::String (getWindowId());
    const auto start = toWindowPixels (from);
    juce::StringArray arguments{ "mousemove",      "--window", id,     number (start.x),
                                 number (start.y), "sleep",    "0.02", "mousedown",
                                 number (button),  "sleep",    "0.02" };
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
    {
        const auto p = toWindowPixels (from + (to - from) * i / steps);
        arguments.addArray ({ "mousemove", "--window", id, number (p.x), number (p.y), "sleep", "0.01" });
    }
    arguments.addArray ({ "sleep", "0.02", "mouseup", number (button), "sleep", "0.02" });
    return runXdotool (arguments);
}

bool RealWindow::scroll (juce::Point<int> position, int notches)
{
    if (notches == 0)
        return moveMouse (position);
    const auto p = toWindowPixels (position);
    return runXdotool ({ "mousemove", "--window", juce::String (getWindowId()), number (p.x), number (p.y), "sleep", "0.02",
                         "click", "--repeat", number (std::abs (notches)), "--delay", "20", notches > 0 ? "4" : "5" });
}

bool RealWindow::activate()
{
    return runXdotool ({ "windowactivate", "--sync", juce::String (getWindowId()) });
}

bool RealWindow::typeText (const juce::String& text)
{
    return activate() && runXdotool ({ "type", "--delay", "10", text });
}

bool RealWindow::pressKeys (const juce::String& keys)
{
    return activate() && runXdotool ({ "key", "--delay", "10", keys });
}

juce::Image RealWindow::screenshot()
{
    auto* peer = frame->getPeer();
    if (peer == nullptr || ! waitUntilAtRest())
        return {};

    const auto topLeft = toWindowPixels ({ 0, 0 });
    const auto bottomRight = toWindowPixels ({ content.getWidth(), content.getHeight() });
    const juce::Rectangle<int> area (topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);

    // A fresh paint of the content, then its pixels. The framework draws over its own connection to
    // the X server: a round trip on that connection (reading the window's state) makes sure the
    // server has drawn what was sent before; the picture counts once two grabs in a row agree.
    const auto paintsBefore = frame->holder.paints;
    content.repaint();
    pumpUntil (
        [&]
        {
            peer->performAnyPendingRepaintsNow();
            return frame->holder.paints > paintsBefore;
        });
    peer->isMinimised();

    juce::Image previous;
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        pumpFor (10);
        const auto window = displayReader().grab (getWindowId());
        auto shot = window.isNull() ? juce::Image() : window.getClippedImage (area).createCopy();
        if (samePixels (shot, previous))
            return shot;
        previous = shot;
    }
    return previous;
}

bool RealWindow::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        for (const auto window : liveWindows())
            displayReader().wake (window);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void RealWindow::pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    pumpUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, milliseconds + 1000);
}

double shareOfPixelsOtherThan (const juce::Image& image, juce::Colour colour)
{
    if (image.isNull())
        return 0.0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::int64 others = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            others += pixels.getPixelColour (x, y) != colour ? 1 : 0;
    return static_cast<double> (others) / (static_cast<double> (image.getWidth()) * image.getHeight());
}
