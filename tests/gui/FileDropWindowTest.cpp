// A MIDI file dragged from another application onto "Drop a MIDI chord progression here" in
// corvalis-host --gui, as a user drags one from a file manager: the drag source is a GTK program
// of its own, the drag runs through the X server (xdotool moves the mouse), the host passes the
// drop on to the plug-in's own window, and the plug-in imports the file.
#include "DisplayWindowReader.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/ChordMidiFixtures.h"
#include "support/RealWindow.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/MidiDragTargetComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace
{
/** The choose page's state of a project: a factory progression loaded. */
std::unique_ptr<juce::XmlElement> choosePageState()
{
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setFromCpsText (
        getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps").loadFileAsString(), false);
    auto state = generator.createStateXml();
    state->getChildByName ("general")->setAttribute ("currentPageIndex", 0);
    return state;
}

/** Where the drop area lies in the editor of such a state (an editor of this process at the
    shipped size shows the same page). */
juce::Rectangle<int> dropAreaInEditor (const juce::XmlElement& state)
{
    OmnivexAudioProcessor processor;
    processor.getPluginModel().getGeneratorModel().setStateFromXml (state);
    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& page = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView().getChoosePage();
    pumpMessagesUntil ([] { return false; }, 100);
    return editor->getLocalArea (&page.getDropArea(), page.getDropArea().getLocalBounds());
}

/** The windows in and below window that take drops (XDND). */
int windowsTakingDrops (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    const auto aware = XInternAtom (display, "XdndAware", False);
    int count = 0;
    std::vector<Window> windows{ (Window)window };
    for (size_t i = 0; i < windows.size(); ++i)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, windows[i], aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &remaining,
                                &data)
                == Success
            && type != None && i > 0)
            ++count;
        if (data != nullptr)
            XFree (data);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree (display, windows[i], &root, &parent, &children, &n) != 0 && children != nullptr)
        {
            windows.insert (windows.end(), children, children + n);
            XFree (children);
        }
    }
    XCloseDisplay (display);
    return count;
}
} // namespace

TEST (FileDropWindow, AMidiFileDraggedFromAnotherApplicationIsImported)
{
#ifndef CORVALIS_DRAG_SOURCE_PATH
    GTEST_SKIP() << "no drag source program (GTK) was built";
#else
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    const auto fixture = ChordMidiFixtures::all().front();
    const auto midiFile = TestHome::folder().getChildFile ("dropped chords.mid");
    ASSERT_TRUE (midiFile.replaceWithData (fixture.bytes.getData(), fixture.bytes.getSize()));

    HostRunner host{ CORVALIS_VST3_PATH };
    const auto state = choosePageState();
    ASSERT_TRUE (host.writeGeneratorState ("in.state", *state));
    const auto dropArea = dropAreaInEditor (*state);
    ASSERT_TRUE (host.start ({ "--gui", "--seconds", "15", "--state-xml", "in.state", "--state-xml-out", "out.state",
                               "--window-id-out", "window.txt" }));
    std::optional<HostWindowInfo> window;
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return (window = host.readWindowInfo ("window.txt")).has_value(); }, 30000))
        << host.finish();
    // The plug-in's own window in the host's takes drops.
    EXPECT_GE (windowsTakingDrops (window->window), 1);

    // The drag source, away from the host's window.
    const auto report = host.file ("drag.txt");
    juce::ChildProcess source;
    ASSERT_TRUE (
        source.start (juce::StringArray{ CORVALIS_DRAG_SOURCE_PATH, midiFile.getFullPathName(), report.getFullPathName() }));
    juce::String sourceWindow;
    ASSERT_TRUE (RealWindow::pumpUntil (
        [&]
        {
            sourceWindow = report.loadFileAsString()
                               .fromFirstOccurrenceOf ("window ", false, false)
                               .upToFirstOccurrenceOf ("\n", false, false);
            return sourceWindow.isNotEmpty();
        },
        10000));
    ASSERT_TRUE (RealWindow::runXdotool ({ "windowmove", "--sync", sourceWindow, "0", "0" }));
    RealWindow::pumpFor (300);

    // Press on the file, move onto the drop area in a few steps, release.
    const auto target = window->editor.getPosition() + dropArea.getCentre();
    const auto id = juce::String (window->window);
    const auto x = juce::String (target.x), y = juce::String (target.y);
    ASSERT_TRUE (RealWindow::runXdotool ({ "mousemove",
                                           "--window",
                                           sourceWindow,
                                           "80",
                                           "60",
                                           "mousedown",
                                           "1",
                                           "sleep",
                                           "0.2",
                                           "mousemove",
                                           "--window",
                                           sourceWindow,
                                           "100",
                                           "70",
                                           "sleep",
                                           "0.2",
                                           "mousemove",
                                           "--window",
                                           sourceWindow,
                                           "130",
                                           "90",
                                           "sleep",
                                           "0.3",
                                           "mousemove",
                                           "--window",
                                           id,
                                           x,
                                           y,
                                           "sleep",
                                           "0.4",
                                           "mousemove",
                                           "--window",
                                           id,
                                           juce::String (target.x + 4),
                                           y,
                                           "sleep",
                                           "0.4",
                                           "mouseup",
                                           "1" }));
    EXPECT_TRUE (RealWindow::pumpUntil ([&] { return report.loadFileAsString().contains ("end"); }, 30000));
    source.kill();

    EXPECT_EQ (host.finish (30000), 0) << host.output();
    const auto lines = report.loadFileAsString();
    EXPECT_TRUE (lines.contains ("data")) << lines;
    EXPECT_FALSE (lines.contains ("failed")) << lines;

    // The plug-in imported the file as its own import does, and shows the chords.
    PluginModel reference;
    reference.getGeneratorModel().getChordProgressionModel().loadMidiFileAsProgression (midiFile.getFullPathName());
    pumpMessagesUntil ([] { return false; }, 100);
    const auto expected = reference.getGeneratorModel().createStateXml();
    const auto written = host.readGeneratorState ("out.state");
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getChildByName ("chordProgression")->getStringAttribute ("originalMidiFile"),
               expected->getChildByName ("chordProgression")->getStringAttribute ("originalMidiFile"));
    EXPECT_EQ (written->getChildByName ("general")->getIntAttribute ("currentPageIndex"), 1);
#endif
}
