// Typing into the text fields of the built modules in corvalis-host --gui, while the keyboard focus
// comes and goes as a user's desktop moves it (the window manager focuses a window on a click into
// it, before the click reaches the window): into the patches page's search field after the pages
// changed under the user's clicks (a new user's path, from the boarding window's example chords
// through the edit page's "OK" to the patches), and after the window was activated again from
// another application; into the MIDI import chooser's File field; and a Tab that moves the focus
// on. Each runs in the host as the framework's hosts embed the editor, and as hosts built on GTK
// (the X focus on a focus window of the host's own, the keys it does not bind passed on) and on
// Qt (the X focus left on the host's window when it is activated) do: in those, no key typed into
// a field may run one of the host's own key bindings, and a click on the host's own bar gives the
// host the keys.
#include "DisplayWindowReader.h"
#include "PluginWindowTree.h"
#include "base/PngPicture.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/RealWindow.h"
#include "support/TestSupport.h"
#include "ui/BoardingWindow.h"
#include "ui/ChordProgressionChooseComponent.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/ModificatorComponentsHolder.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/TagSearchPanel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>

namespace
{
/** Where the controls the tests click lie in an editor at the shipped size. */
struct EditorPlaces
{
    juce::Point<int> exampleButton, okButton, searchField, importButton, chooserFileField;
};

juce::FileBrowserComponent* findFileBrowser (juce::Component& root)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&root))
        return browser;
    for (auto* child : root.getChildren())
        if (auto* browser = findFileBrowser (*child))
            return browser;
    return nullptr;
}

EditorPlaces findEditorPlaces()
{
    EditorPlaces places;
    OmnivexAudioProcessor processor;
    auto& generator = processor.getPluginModel().getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& view = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView();
    const auto centreOf = [&] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).getCentre(); };

    BoardingWindow boarding (PngPicture::load (getDataFolder().getChildFile ("boardingInstructions.png")), true);
    boarding.setBounds (editor->getLocalBounds());
    if (auto* example = boarding.getExampleButton())
        places.exampleButton = boarding.getLocalArea (example, example->getLocalBounds()).getCentre();

    generator.setPageIndex (1);
    pumpMessagesUntil ([&] { return view.getViewedComponent() == &view.getEditPage(); });
    places.okButton = centreOf (view.getEditPage().getOkButton());
    generator.setPageIndex (2);
    pumpMessagesUntil ([&] { return view.getViewedComponent() == &view.getPatchesPage(); });
    auto& holder = dynamic_cast<ModificatorComponentsHolder&> (view.getPatchesPage().getSidePanel());
    if (auto* search = holder.getTagSearchPanel())
        places.searchField = centreOf (search->getSearchField());
    return places;
}

/** The same for the MIDI import chooser over a new instance's choose page: the framework's own
    chooser opens over the editor, and its File field is the browser's text field. */
void findChooserPlaces (EditorPlaces& places)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        return;
    OmnivexAudioProcessor processor;
    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& choosePage = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView().getChoosePage();
    const auto centreOf = [&] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).getCentre(); };
    places.importButton = centreOf (choosePage.getImportButton());
    choosePage.importMidiChordProgression();
    if (auto* browser = findFileBrowser (*editor))
    {
        for (auto* child : browser->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                places.chooserFileField = centreOf (*field);
        if (auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>())
            dialog->exitModalState (0);
    }
}

/** A state as an instance saves it on the patches page, with the example chords. */
std::unique_ptr<juce::XmlElement> patchesPageState()
{
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    auto state = generator.createStateXml();
    state->getChildByName ("general")->setAttribute ("currentPageIndex", 2);
    return state;
}

bool nearColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
           && std::abs (a.getBlue() - b.getBlue()) <= 3;
}

/** Runs xdotool and gives what it printed (pumping the message loop meanwhile). */
juce::String xdotoolOutput (const juce::StringArray& arguments)
{
    juce::StringArray command{ "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command) || ! RealWindow::pumpUntil ([&] { return ! process.isRunning(); }, 10000))
        return {};
    return process.readAllProcessOutput().trim();
}

/** Another application's window at the top left of the screen, clear of the host's window,
    which takes the keyboard focus as a user's switch to it does. */
class OtherApplication
{
public:
    ~OtherApplication() { process.kill(); }

    bool takeFocus()
    {
        if (! process.start (juce::StringArray{ "xmessage", "-name", "corvalisOther", "-geometry", "160x40+0+0", "other" }))
            return false;
        const auto id =
            xdotoolOutput ({ "search", "--sync", "--classname", "corvalisOther" }).upToFirstOccurrenceOf ("\n", false, false);
        return id.isNotEmpty() && RealWindow::runXdotool ({ "windowactivate", "--sync", id });
    }

private:
    juce::ChildProcess process;
};

/** Another application that takes typing (a window of the key-sink program at the bottom right of
    the screen, clear of the host's window): the user switches to it with a click and types there. */
class TypingApplication
{
public:
    ~TypingApplication() { process.kill(); }

    /** Starts it and waits for its window; false when it did not show. */
    bool start()
    {
        return process.start (juce::StringArray{ CORVALIS_KEY_SINK_PATH, report.getFile().getFullPathName() })
               && RealWindow::pumpUntil ([&] { return window().isNotEmpty(); }, 20000);
    }

    /** A click into its window, then the text typed there; true once the window has it all. */
    bool clickAndType (const juce::String& text)
    {
        return RealWindow::runXdotool ({ "mousemove", "--window", window(), "120", "40", "sleep", "0.05", "click", "1" })
               && RealWindow::runXdotool ({ "type", "--delay", "30", text })
               && RealWindow::pumpUntil ([&] { return typed() == text; }, 10000);
    }

    /** Everything typed into its window so far. */
    juce::String typed() const { return report.getFile().loadFileAsString().fromFirstOccurrenceOf ("\n", false, false); }

private:
    juce::String window() const
    {
        const auto first = report.getFile().loadFileAsString().upToFirstOccurrenceOf ("\n", true, false);
        return first.startsWith ("window ") && first.endsWith ("\n") ? first.substring (7).trim() : juce::String();
    }

    juce::TemporaryFile report;
    juce::ChildProcess process;
};

/** A loaded machine, as far as the window manager goes. A window manager takes a window in by
    putting it into a frame of its own and then marking it as its client (WM_STATE); on a loaded
    machine the programs that watch the window move into the frame look at it before it is marked.
    While this lives, the X server, the window manager and the processes started from this thread
    (the host) share one processor, on which the window manager runs only when nothing else wants
    it (idle priority); and when the manager has put a window into a frame, it is stopped for a
    moment before it marks it (longer than a VST2 host takes between two of the editor's idle
    calls, which read the plug-in's events). It needs the processes of scripts/with-display's
    display; on another display it changes nothing. */
class WindowManagerSlowToMark : private juce::Timer
{
public:
    WindowManagerSlowToMark()
    {
        server = pidFromEnvironment ("CORVALIS_DISPLAY_SERVER_PID");
        manager = pidFromEnvironment ("CORVALIS_DISPLAY_WM_PID");
        if (server <= 0 || manager <= 0 || sched_getaffinity (0, sizeof (ownSet), &ownSet) != 0
            || sched_getaffinity (server, sizeof (serverSet), &serverSet) != 0
            || sched_getaffinity (manager, sizeof (managerSet), &managerSet) != 0
            || (display = XOpenDisplay (nullptr)) == nullptr)
        {
            server = manager = 0;
            return;
        }
        // Windows moving into a frame show as reparented children of the root window.
        XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
        XFlush (display);
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });

        int cpu = 0;
        while (cpu < CPU_SETSIZE && ! CPU_ISSET (cpu, &ownSet))
            ++cpu;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        const sched_param idle{};
        active = sched_setaffinity (0, sizeof (one), &one) == 0 && sched_setaffinity (server, sizeof (one), &one) == 0
                 && sched_setaffinity (manager, sizeof (one), &one) == 0 && sched_setscheduler (manager, SCHED_IDLE, &idle) == 0;
    }

    ~WindowManagerSlowToMark() override
    {
        if (server <= 0 || manager <= 0)
            return;
        stopTimer();
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        XCloseDisplay (display);
        if (stopped)
            kill (manager, SIGCONT);
        const sched_param normal{};
        sched_setscheduler (manager, SCHED_OTHER, &normal);
        sched_setaffinity (manager, sizeof (managerSet), &managerSet);
        sched_setaffinity (server, sizeof (serverSet), &serverSet);
        sched_setaffinity (0, sizeof (ownSet), &ownSet);
    }

    /** False on a display that is not scripts/with-display's, or when the system refused. */
    bool isActive() const noexcept { return active; }

private:
    static pid_t pidFromEnvironment (const char* name)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        return value.containsOnly ("0123456789") && value.isNotEmpty() ? (pid_t)value.getIntValue() : 0;
    }

    void readEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            // The first window the manager takes into a frame: the host's.
            if (active && ! stopped && ! resumed && event.type == ReparentNotify
                && event.xreparent.parent != DefaultRootWindow (display) && kill (manager, SIGSTOP) == 0)
            {
                stopped = true;
                startTimer (300);
            }
        }
    }

    void timerCallback() override
    {
        stopTimer();
        kill (manager, SIGCONT);
        stopped = false;
        resumed = true;
    }

    pid_t server = 0, manager = 0;
    cpu_set_t ownSet{}, serverSet{}, managerSet{};
    Display* display = nullptr;
    bool active = false, stopped = false, resumed = false;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerSlowToMark)
};

/** The host's window on the display, read and driven from outside. */
class HostWindowWatch
{
public:
    explicit HostWindowWatch (const HostWindowInfo& w)
        : window (w)
    {
    }

    /** True while the display shows the page's background at places no control covers, darkened
        by shade (the boarding window's). */
    bool showsPage (int pageIndex, float shade = 0.0f)
    {
        static const std::vector<juce::Point<int>> bareSpots[] = { { { 880, 495 }, { 860, 400 }, { 60, 470 } },
                                                                   { { 892, 300 }, { 7, 300 }, { 450, 504 } },
                                                                   { { 883, 250 }, { 378, 200 }, { 888, 505 } } };
        const auto shot = reader.grab (window.window);
        const auto background = GeneratorViewWrapperComponent::getBackground (pageIndex);
        if (shot.isNull() || background.isNull())
            return false;
        for (const auto& p : bareSpots[pageIndex])
            if (! nearColour (shot.getPixelAt (window.editor.getX() + p.x, window.editor.getY() + p.y),
                              background.getPixelAt (p.x, p.y).overlaidWith (juce::Colours::black.withAlpha (shade))))
                return false;
        return true;
    }

    bool waitForPage (int pageIndex, float shade = 0.0f)
    {
        return RealWindow::pumpUntil ([&] { return showsPage (pageIndex, shade); }, 20000);
    }

    /** The editor's pixels as the display shows them; null when the window cannot be read. */
    juce::Image grabEditor()
    {
        const auto shot = reader.grab (window.window);
        return shot.isNull() ? shot : shot.getClippedImage (window.editor);
    }

    /** Waits until the display shows something else than before around the place, and the same
        in two grabs in a row. */
    bool waitForChangeAround (juce::Point<int> inEditor, const juce::Image& before)
    {
        const auto area = juce::Rectangle<int> (60, 20).withCentre (inEditor);
        const auto differs = [&] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return true;
            return false;
        };
        juce::Image last;
        return RealWindow::pumpUntil (
            [&]
            {
                const auto shot = grabEditor();
                const bool settled = shot.isValid() && differs (shot, before) && last.isValid() && ! differs (shot, last);
                last = shot.isValid() ? shot.createCopy() : juce::Image();
                return settled;
            },
            20000);
    }

    bool click (juce::Point<int> inEditor)
    {
        const auto p = window.editor.getPosition() + inEditor;
        return RealWindow::runXdotool ({ "mousemove", "--window", juce::String (window.window), juce::String (p.x),
                                         juce::String (p.y), "sleep", "0.05", "click", "1" });
    }

    /** A click into a text field of the editor and the user's pause before typing: the keyboard
        focus has settled in the plug-in's window. Right after the click a slow build may still be
        taking it back from the host, where no user types yet. */
    bool clickIntoField (juce::Point<int> inEditor) { return click (inEditor) && waitForFocusToRestInPlugin(); }

    /** A click on the host's own bar above the editor (--embed-like). */
    bool clickHostBar() { return moveToHostBar() && RealWindow::runXdotool ({ "sleep", "0.05", "click", "1" }); }

    /** The pointer moved onto the host's own bar, without a click. */
    bool moveToHostBar()
    {
        return RealWindow::runXdotool (
            { "mousemove", "--window", juce::String (window.window), "40", juce::String (window.editor.getY() / 2) });
    }

    /** A click on the title bar the window manager put above the window, as a user brings the
        window back. */
    bool clickTitleBar()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        int x = 0, y = 0;
        Window child = 0;
        const bool placed =
            XTranslateCoordinates (display, (Window)window.window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        // The frame's extents: left, right, top, bottom.
        long top = 0;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, (Window)window.window, XInternAtom (display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                XA_CARDINAL, &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr && count == 4 && format == 32)
            top = reinterpret_cast<long*> (data)[2];
        if (data != nullptr)
            XFree (data);
        XCloseDisplay (display);
        if (! placed || top < 4)
            return false;
        return RealWindow::runXdotool (
            { "mousemove", juce::String (x + 100), juce::String (y - top / 2), "sleep", "0.05", "click", "1" });
    }

    /** Waits until the keyboard focus has stayed in the plug-in's own window for a while (longer
        than the hosts take to move it after a click or an activation). */
    bool waitForFocusToRestInPlugin() { return waitForFocusToRest (true); }

    /** The same outside the plug-in's window: the host keeps it. */
    bool waitForFocusToRestOutsidePlugin() { return waitForFocusToRest (false); }

    bool type (const juce::String& text)
    {
        return RealWindow::runXdotool ({ "type", "--delay", "30", text }) && RealWindow::runXdotool ({ "key", "Return" });
    }

    /** Activates the window as a click on its title bar does. */
    bool activate() { return RealWindow::runXdotool ({ "windowactivate", "--sync", juce::String (window.window) }); }

    /** True while the keyboard focus lies in the plug-in's own window (below the host's, the
        window that takes drops, as the plug-in's framework marks its windows). */
    bool focusIsInPlugin()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus (display, &focus, &revertTo);
        const auto plugin = reader.findWindowTakingDropsInside (window.window);
        const bool inPlugin =
            plugin != 0 && focus != None && focus != PointerRoot && PluginWindowTree::isInside (display, focus, plugin);
        XCloseDisplay (display);
        return inPlugin;
    }

    /** Asks the window to close as its close button does (the window manager's message). */
    bool close()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window)window.window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        const auto sent = XSendEvent (display, (Window)window.window, False, NoEventMask, &event) != 0;
        XCloseDisplay (display);
        return sent;
    }

private:
    bool waitForFocusToRest (bool inPlugin)
    {
        auto since = 0.0;
        return RealWindow::pumpUntil (
            [&]
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();
                since = focusIsInPlugin() == inPlugin ? (since > 0.0 ? since : now) : 0.0;
                return since > 0.0 && now - since >= 300.0;
            },
            10000);
    }

    HostWindowInfo window;
    DisplayWindowReader reader;
};

/** A module, and the way the host embeds its editor: "" as the framework's hosts, "gtk" or "qt". */
using TypingHost = std::tuple<std::string, std::string>;

class SearchTypingWindowTest : public ::testing::TestWithParam<TypingHost>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        places = findEditorPlaces();
        findChooserPlaces (places);
        ASSERT_NE (places.searchField, juce::Point<int>()) << "the settings show no search panel";
    }

    const juce::String embedding = std::get<1> (GetParam());

    /** Starts the host on the module and waits for its window; the run ends when the test closes it. */
    std::unique_ptr<HostWindowWatch> startHost (const juce::StringArray& options)
    {
        juce::StringArray arguments{
            "--gui", "--seconds", "120", "--state-xml-out", "out.state", "--window-id-out", "window.txt"
        };
        if (embedding.isNotEmpty())
            arguments.addArray ({ "--embed-like", embedding, "--host-keys-out", "keys.txt" });
        arguments.addArray (options);
        // A run before this one in the same test left its files: none is read for this one.
        for (const auto* name : { "window.txt", "keys.txt", "out.state" })
            host.file (name).deleteFile();
        if (! host.start (arguments))
            return nullptr;
        std::optional<HostWindowInfo> info;
        if (! RealWindow::pumpUntil ([&] { return (info = host.readWindowInfo ("window.txt")).has_value(); }, 20000))
            return nullptr;
        return std::make_unique<HostWindowWatch> (*info);
    }

    /** The host on a state of the patches page, the first start spent; null when its window did
        not show that page. */
    std::unique_ptr<HostWindowWatch> startOnThePatchesPage (const juce::StringArray& options = {})
    {
        getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();
        if (! host.writeGeneratorState ("in.state", *patchesPageState()))
            return nullptr;
        juce::StringArray arguments{ "--state-xml", "in.state" };
        arguments.addArray (options);
        auto window = startHost (arguments);
        return window != nullptr && window->waitForPage (2) ? std::move (window) : nullptr;
    }

    /** Closes the window and gives the search text the instance saved. */
    juce::String closeAndReadSearchText (HostWindowWatch& window)
    {
        EXPECT_TRUE (window.close());
        EXPECT_EQ (host.finish (60000), 0) << host.output();
        const auto state = host.readGeneratorState ("out.state");
        return state != nullptr ? state->getChildByName ("general")->getStringAttribute ("searchString") : "(no state)";
    }

    /** The actions the host's own key bindings ran, after the run, one a line. */
    juce::String hostActions() const { return host.file ("keys.txt").loadFileAsString().trim(); }

    EditorPlaces places;
    HostRunner host{ std::get<0> (GetParam()) };
};

std::string typingHostName (const ::testing::TestParamInfo<TypingHost>& info)
{
    const auto module = juce::String (std::get<0> (info.param)).endsWith (".vst3") ? "Vst3" : "Vst2";
    const auto embedding = std::get<1> (info.param);
    return module + (embedding.empty() ? std::string ("InTheFrameworksHost") : std::string ("EmbeddedLike_") + embedding);
}
} // namespace

TEST_P (SearchTypingWindowTest, TheSearchFieldTakesTypingAfterThePagesChanged)
{
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").deleteFile();
    ASSERT_NE (places.exampleButton, juce::Point<int>()) << "the factory content offers no example chords";
    auto window = startHost ({});
    ASSERT_NE (window, nullptr) << host.finish();

    // The boarding window over the choose page: "Start with example chords" goes on to the edit
    // page, its "OK" to the patches.
    ASSERT_TRUE (window->waitForPage (0, 0.35f)) << host.finish();
    ASSERT_TRUE (window->click (places.exampleButton));
    ASSERT_TRUE (window->waitForPage (1)) << host.finish();
    ASSERT_TRUE (window->click (places.okButton));
    ASSERT_TRUE (window->waitForPage (2)) << host.finish();

    // The user was in another application meanwhile, and comes back with a click into the field.
    OtherApplication other;
    ASSERT_TRUE (other.takeFocus());
    ASSERT_TRUE (window->clickIntoField (places.searchField)) << "the keyboard focus did not settle in the plug-in";
    ASSERT_TRUE (window->type ("bass"));

    // The field took the text, and Return applied it: the patches are filtered by it.
    EXPECT_EQ (closeAndReadSearchText (*window), "bass");
    EXPECT_EQ (hostActions(), "") << "keys typed into the field ran the host's key bindings";
}

TEST_P (SearchTypingWindowTest, ActivatingTheWindowAgainGivesTheTypingBackToTheSearchField)
{
    auto window = startOnThePatchesPage();
    ASSERT_NE (window, nullptr) << host.finish();

    // Half the word typed, then another application takes the focus; a click on the host's title
    // bar brings the window back, and the typing goes on where it stopped.
    ASSERT_TRUE (window->clickIntoField (places.searchField)) << "the keyboard focus did not settle in the plug-in";
    ASSERT_TRUE (RealWindow::runXdotool ({ "type", "--delay", "30", "ba" }));
    OtherApplication other;
    ASSERT_TRUE (other.takeFocus());
    ASSERT_TRUE (window->activate());
    EXPECT_TRUE (RealWindow::pumpUntil ([&] { return window->focusIsInPlugin(); }))
        << "the host's window kept the keyboard focus";
    ASSERT_TRUE (window->type ("ss"));

    EXPECT_EQ (closeAndReadSearchText (*window), "bass");
    EXPECT_EQ (hostActions(), "") << "keys typed into the field ran the host's key bindings";
}

TEST_P (SearchTypingWindowTest, TypingGoesOnAfterTypingInAnotherApplicationAndAClickOnTheTitleBar)
{
    // On a loaded machine the window manager marks the host's window as its client only after the
    // plug-in looked at the windows around its own: the window manager's frame, title bar
    // included, is still no part of the host's window.
    auto slowWindowManager = std::make_unique<WindowManagerSlowToMark>();
    if (! slowWindowManager->isActive())
        std::cout << "[ NOTE     ] the window manager runs as usual: the display is not scripts/with-display's\n";
    auto window = startOnThePatchesPage();
    slowWindowManager.reset();
    ASSERT_NE (window, nullptr) << host.finish();

    // Half the word typed; the user types something into another application, comes back with a
    // click on the host window's title bar, and types on without a click into the field.
    ASSERT_TRUE (window->clickIntoField (places.searchField)) << "the host kept the keyboard focus after the click";
    ASSERT_TRUE (RealWindow::runXdotool ({ "type", "--delay", "30", "ba" }));
    TypingApplication other;
    ASSERT_TRUE (other.start());
    ASSERT_TRUE (other.clickAndType ("lead")) << "the other application did not take the typing";
    ASSERT_TRUE (window->clickTitleBar());
    EXPECT_TRUE (window->waitForFocusToRestInPlugin()) << "the host's window kept the keyboard focus";
    ASSERT_TRUE (window->type ("ss"));

    EXPECT_EQ (closeAndReadSearchText (*window), "bass");
    EXPECT_EQ (hostActions(), "") << "keys typed into the field ran the host's key bindings";
    EXPECT_EQ (other.typed(), "lead");
}

TEST_P (SearchTypingWindowTest, TabAfterAClickIntoTheFieldMovesTheFocusOn)
{
    // The focus is on the "Search" button, the one after the field, when another application
    // takes it: the window remembers the button. The user comes back to the window, clicks into
    // the field, types, and moves on with Tab to the button: a letter typed then goes nowhere, and
    // Return presses the button. The window's focus comes back with the click itself (the
    // framework hands it back to the button just as the click gives it to the field), or before
    // it, when the window was activated first: the hand-back is over by the time of the click,
    // which then has no hand-back to put right, and the framework's window still remembers the
    // button.
    struct WayBack
    {
        const char* name;
        bool activatedFirst;
    };
    for (const auto& way : { WayBack{ "a click into the field brings the window back", false },
                             WayBack{ "the window activated, then a click into the field", true } })
    {
        SCOPED_TRACE (way.name);
        auto window = startOnThePatchesPage();
        ASSERT_NE (window, nullptr) << host.finish();
        ASSERT_TRUE (window->click (places.searchField));
        ASSERT_TRUE (RealWindow::runXdotool ({ "key", "Tab" }));
        OtherApplication other;
        ASSERT_TRUE (other.takeFocus());
        if (way.activatedFirst)
        {
            // No text field had the keys when the window lost the focus: the framework's host puts
            // the focus into the plug-in's window, the others keep it.
            ASSERT_TRUE (window->activate());
            ASSERT_TRUE (embedding.isEmpty() ? window->waitForFocusToRestInPlugin() : window->waitForFocusToRestOutsidePlugin());
        }
        ASSERT_TRUE (window->click (places.searchField));
        ASSERT_TRUE (RealWindow::runXdotool ({ "type", "--delay", "30", "bass" }));
        ASSERT_TRUE (RealWindow::runXdotool ({ "key", "--delay", "50", "Tab", "x", "Return" }));

        EXPECT_EQ (closeAndReadSearchText (*window), "bass") << "the Tab left the focus in the field";
        EXPECT_EQ (hostActions(), "") << "keys typed into the window ran the host's key bindings";
    }
}

/** The hosts that put a bar of their own above the editor. */
class HostBarTypingWindowTest : public SearchTypingWindowTest
{
};

TEST_P (HostBarTypingWindowTest, AClickOnTheHostsOwnBarGivesTheHostTheKeys)
{
    auto window = startOnThePatchesPage();
    ASSERT_NE (window, nullptr) << host.finish();

    // Typing into the field, then a click on the host's bar and its key for looping.
    ASSERT_TRUE (window->clickIntoField (places.searchField)) << "the keyboard focus did not settle in the plug-in";
    ASSERT_TRUE (RealWindow::runXdotool ({ "type", "--delay", "30", "bass" }));
    ASSERT_TRUE (window->clickHostBar());
    ASSERT_TRUE (RealWindow::runXdotool ({ "key", "--delay", "100", "l" }));
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return ! window->focusIsInPlugin(); }));
    ASSERT_TRUE (window->clickIntoField (places.searchField)) << "the keyboard focus did not settle in the plug-in";
    ASSERT_TRUE (RealWindow::runXdotool ({ "key", "Return" }));

    EXPECT_EQ (closeAndReadSearchText (*window), "bass") << "the key for the host went into the field";
    EXPECT_EQ (hostActions(), "Loop");
}

/** Hosts that take the focus back each time it goes into the plug-in's window. */
class InsistingHostTypingWindowTest : public SearchTypingWindowTest
{
};

TEST_P (InsistingHostTypingWindowTest, AHostThatKeepsTakingTheFocusBackKeepsTheKeys)
{
    auto window = startOnThePatchesPage ({ "--host-insists" });
    ASSERT_NE (window, nullptr) << host.finish();

    // After a click into the field, the plug-in's window takes the focus back from the host a few
    // times, then leaves it to the host instead of fighting on; the host's key for looping runs
    // (typed with the pointer on the host's bar, where the keys go to the window with the focus).
    ASSERT_TRUE (window->click (places.searchField));
    EXPECT_TRUE (window->waitForFocusToRestOutsidePlugin()) << "the plug-in's window and the host fight over the focus";
    ASSERT_TRUE (window->moveToHostBar());
    ASSERT_TRUE (RealWindow::runXdotool ({ "key", "l" }));
    EXPECT_TRUE (window->close());
    EXPECT_EQ (host.finish (60000), 0) << host.output();
    EXPECT_EQ (hostActions(), "Loop");
}

TEST_P (SearchTypingWindowTest, TheImportChoosersFileFieldTakesTyping)
{
    if (places.chooserFileField == juce::Point<int>())
        GTEST_SKIP() << "the desktop's file dialog program (zenity or kdialog) would open instead of the framework's dialog";
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();
    // The chooser opens in the documents folder the first time: the file is there.
    const auto chords = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("typed chords.mid");
    {
        chords.deleteFile();
        juce::FileOutputStream out (chords);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (makeMidiFile (
                         { { 48, 0, 384 }, { 52, 0, 384 }, { 55, 0, 384 }, { 45, 384, 768 }, { 48, 384, 768 }, { 52, 384, 768 } })
                         .writeTo (out));
    }
    auto window = startHost ({});
    ASSERT_NE (window, nullptr) << host.finish();
    ASSERT_TRUE (window->waitForPage (0)) << host.finish();

    const auto before = window->grabEditor();
    ASSERT_TRUE (window->click (places.importButton));
    ASSERT_TRUE (window->waitForChangeAround (places.chooserFileField, before)) << "the chooser did not show";

    // The user looks something up in another application, comes back with a click into the File
    // field and types the file's name.
    OtherApplication other;
    ASSERT_TRUE (other.takeFocus());
    ASSERT_TRUE (window->click (places.chooserFileField));
    ASSERT_TRUE (window->type (chords.getFileName()));
    // The chords go to the edit page.
    ASSERT_TRUE (window->waitForPage (1)) << "the typed name opened nothing";

    EXPECT_TRUE (window->close());
    EXPECT_EQ (host.finish (60000), 0) << host.output();
    EXPECT_EQ (hostActions(), "") << "keys typed into the field ran the host's key bindings";
    const auto state = host.readGeneratorState ("out.state");
    ASSERT_NE (state, nullptr);
    PluginModel imported;
    imported.getGeneratorModel().getChordProgressionModel().loadMidiFileAsProgression (chords.getFullPathName());
    EXPECT_TRUE (
        state->getChildByName ("chordProgression")
            ->isEquivalentTo (imported.getGeneratorModel().createStateXml()->getChildByName ("chordProgression"), false));
}

INSTANTIATE_TEST_SUITE_P (Hosts, SearchTypingWindowTest,
                          ::testing::Combine (::testing::ValuesIn (HostRunner::pluginPaths()),
                                              ::testing::Values ("", "gtk", "qt")),
                          typingHostName);
INSTANTIATE_TEST_SUITE_P (Hosts, InsistingHostTypingWindowTest,
                          ::testing::Combine (::testing::ValuesIn (HostRunner::pluginPaths()), ::testing::Values ("gtk", "qt")),
                          typingHostName);
INSTANTIATE_TEST_SUITE_P (Hosts, HostBarTypingWindowTest,
                          ::testing::Combine (::testing::ValuesIn (HostRunner::pluginPaths()), ::testing::Values ("gtk", "qt")),
                          typingHostName);
