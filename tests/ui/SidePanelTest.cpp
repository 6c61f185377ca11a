/*
 * Tests the patches page's side panel: which framed panels appear and how they stack, where the
 * chord buttons send the generator, how the gain knob reaches the preview synth and the host's
 * output, how a swing drag regenerates the tiles in view, and how the playback line's polling
 * moves between states. Most tests open the panel through the fixture's openPanel on its own
 * PluginModel, then wait on queued model messages with pumpMessagesUntil or deliver. The audio
 * test instead builds a whole processor and its editor and feeds blocks through processBlock under
 * a fake play head. The playback tests call poll directly, so they never wait on a timer.
 */
#include "core/OmnivexAudioProcessor.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorMainComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/SidePanelFixture.h"

#include <cmath>

namespace
{
// Empty subclass that gives these tests their own suite name over the shared fixture.
class SidePanelTest : public SidePanelFixture
{
};

/** Loops one bar of note 69 held through the bar. */
juce::MidiFile heldNote()
{
    // With the 384-tick loop that the tests pass to setLoopSequence, the values 0 and 383 both
    // fall inside the loop's length.
    return makeMidiFile ({ { 69, 0, 383 } });
}

/** Ticks the DAW-synced player as the audio thread would, at running ticks from..to. */
void tick (DawSyncedMidiFilePlayer& player, bool playing, juce::int64 from, juce::int64 to)
{
    // The player's MIDI output is thrown away; the tests only look at its play state.
    juce::MidiBuffer unused;
    // The range is inclusive: tick (player, true, 11, 107) makes 97 calls, each passing the
    // running tick t as both of the first two arguments.
    for (auto t = from; t <= to; ++t)
        player.onClockTick (t, t, playing, unused, 0.0, 0);
}

// Host play head that returns whatever info the test last set, so bpm, playing state and ppq
// position can change between blocks.
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};
} // namespace

TEST_F (SidePanelTest, PanelsFollowTheSettingsAndStackFromTheTop)
{
    struct Case
    {
        // search and swing are the values written to the two settings; titles lists the expected
        // panels from top to bottom.
        int search, swing;
        juce::StringArray titles;
    };
    const Case cases[] = {
        { 1, 1, { "Search", "Octave settings, swing, and speed" } },
        { 0, 1, { "Octave settings, swing, and speed" } },
        { 1, 0, { "Search" } },
        { 0, 0, {} },
    };
    for (const auto& c : cases)
    {
        pluginModel.setIntVariable ("showTagSearchField", c.search);
        pluginModel.setIntVariable ("showSwingAndOctaveField", c.swing);
        // openPanel replaces the previous holder, so each case lays out a new panel with the
        // settings just written.
        auto& holder = openPanel();
        SCOPED_TRACE (c.titles.joinIntoString (" + "));
        ASSERT_EQ (holder.getNumPanels(), c.titles.size());
        int y = 0;
        for (int i = 0; i < holder.getNumPanels(); ++i)
        {
            auto& frame = holder.getPanel (i);
            EXPECT_EQ (frame.getTitle(), c.titles[i]);
            // Only left, top and width are compared, because each frame's height depends on its
            // content.
            EXPECT_EQ (frame.getBounds().withHeight (0), juce::Rectangle<int> (0, y, panelWidth, 0));
            ASSERT_NE (frame.getContent(), nullptr);
            // The content is inset 8 on the left and right, 30 from the top and 8 from the bottom:
            // a 100-high frame holds content 334 wide and 62 high.
            EXPECT_EQ (frame.getContent()->getBounds(), juce::Rectangle<int> (8, 30, panelWidth - 16, frame.getHeight() - 38));
            // The next frame starts 5 below this one. After the loop, y is where the playback
            // display begins, or 0 when no panel is shown.
            y = frame.getBottom() + 5;
        }
        // The playback display is a 3-high strip across the full width, right under the last
        // frame.
        EXPECT_EQ (holder.getPlaybackDisplay().getBounds(), juce::Rectangle<int> (0, y, panelWidth, 3));
        EXPECT_EQ (holder.getSwingAndOctavePanel() != nullptr, c.swing == 1);
        EXPECT_EQ (holder.getTagSearchPanel() != nullptr, c.search == 1);
    }
    // The one-row panel is 20 high inside its frame.
    EXPECT_EQ (SwingAndOctavePanel (pluginModel).getContentHeight(), 20);

    // The bottom row.
    auto& holder = *panel;
    // This uses the holder left by the last case, with both panels off. The buttons sit 40 above
    // the bottom and are 30 high, with 8-pixel gaps: 0 + 74 + 8 = 82 and 82 + 127 + 8 = 217.
    EXPECT_EQ (holder.getExportButton().getBounds(), juce::Rectangle<int> (0, panelHeight - 40, 74, 30));
    EXPECT_EQ (holder.getLoadOtherChordsButton().getBounds(), juce::Rectangle<int> (82, panelHeight - 40, 127, 30));
    EXPECT_EQ (holder.getEditChordsButton().getBounds(), juce::Rectangle<int> (217, panelHeight - 40, 90, 30));
    EXPECT_LE (holder.getGainKnob().getRight(), panelWidth);
    EXPECT_EQ (holder.getGainCaption().getText(), "Gain");
}

TEST_F (SidePanelTest, ChordButtonsSwitchPagesAndEditKeepsTheSnapshotFirst)
{
    auto& holder = openPanel();
    auto& progression = generator.getChordProgressionModel();
    progression.setExampleProgression();
    generator.setPageIndex (2);

    // triggerClick goes through the message loop, so the test waits for the page change instead of
    // checking at once.
    holder.getEditChordsButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return generator.getPageIndex() == 1; }));
    EXPECT_FALSE (progression.isModified()) << "the edit page starts unchanged";

    generator.setPageIndex (2);
    holder.getLoadOtherChordsButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return generator.getPageIndex() == 0; }));
}

TEST_F (SidePanelTest, GainKnobWritesThePreviewLevelAndFollowsTheModel)
{
    auto& holder = openPanel();
    auto& preview = pluginModel.getSynthAudioSource();
    // The gain target is the sound gain times the output gain: 0.8 × 0.25 = 0.2.
    preview.setSoundGain (0.8f);

    holder.getGainKnob().setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (preview.getOutputGain(), 0.25f);
    EXPECT_FLOAT_EQ (preview.getGainTarget(), 0.25f * 0.8f);
    EXPECT_DOUBLE_EQ (generator.createStateXml()->getChildByName ("general")->getDoubleAttribute ("outputGain"), 0.25);

    // Set elsewhere (a restored state): any model message brings the knob along.
    preview.setOutputGain (0.6f);
    // Any message name works here; deliver then hands the queued messages to the panel, which
    // rereads the level.
    generator.sendActionMessage ("gmAnything");
    deliver();
    // NEAR rather than EQ, because the knob's double comes from the float 0.6.
    EXPECT_NEAR (holder.getGainKnob().getValue(), 0.6, 1e-6);
    EXPECT_FLOAT_EQ (preview.getOutputGain(), 0.6f) << "showing the level writes nothing back";
}

TEST (SidePanelAudio, GainKnobScalesThePreviewTheHostReceives)
{
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    // A sine gives a steady level, so the RMS of the two runs can be compared as a ratio.
    model.getSynthAudioSource().setSoundType (SynthAudioSource::sineSound);
    PlayingHead head;
    head.info.setBpm (120.0);
    head.info.setIsPlaying (true);
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 512);
    model.getGeneratorModel().getDawSyncedMidiFilePlayer().setLoopSequence (384, heldNote());

    // The holder is reached through the editor's own patches page, so the knob tested is the one
    // wired to this processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& full =
        dynamic_cast<FullScreenComponent&> (dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent());
    auto& holder = dynamic_cast<ModificatorComponentsHolder&> (full.getGeneratorView().getPatchesPage().getSidePanel());

    double ppq = 0.0;
    auto level = [&] (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double sum = 0.0;
        int counted = 0;
        for (int b = 0; b < blocks; ++b)
        {
            head.info.setPpqPosition (ppq);
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
            // 512 samples at 48000 Hz take about 0.0107 s; at 120 bpm, which is 2 beats a second,
            // that is about 0.0213 quarter notes per block.
            ppq += 512.0 * 2.0 / 48000.0;
            // Only the second half is measured: with 80 blocks that is blocks 40 to 79. Their
            // squared RMS values are averaged and the root is taken.
            if (b >= blocks / 2) // after the ramp
            {
                sum += std::pow (buffer.getRMSLevel (0, 0, 512), 2.0);
                ++counted;
            }
        }
        return std::sqrt (sum / counted);
    };

    holder.getGainKnob().setValue (1.0, juce::sendNotificationSync);
    const auto full_ = level (80);
    // ppq carries on from where the first run stopped, so the host sees continuous play.
    holder.getGainKnob().setValue (0.25, juce::sendNotificationSync);
    const auto quarter = level (80);
    // head was declared after processor, so it is destroyed first; detaching here keeps the
    // processor from holding a pointer to it.
    processor.setPlayHead (nullptr);

    ASSERT_GT (full_, 0.01);
    // A ratio of 0.25 ± 0.02 shows that the output scales linearly with the knob.
    EXPECT_NEAR (quarter / full_, 0.25, 0.02);

    // The play line saw the host play.
    holder.getPlaybackDisplay().poll();
    EXPECT_GT (holder.getPlaybackDisplay().getShownFraction(), 0.0);
}

TEST_F (SidePanelTest, SwingDraggedOnThePatchesPageRegeneratesTheTilesInView)
{
    generator.getChordProgressionModel().setExampleProgression();
    // Setting the example progression moves the generator to page 1. The test then switches to
    // page 2 and clears the generated state, so the tiles have to generate again.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.getPageIndex() == 1; }));
    generator.setPageIndex (2);
    generator.resetGeneratedState();
    GeneratorMainComponent page (pluginModel);
    // Each patch takes 95 pixels below a 17-pixel top. The view area of 0 to 660 leaves only the
    // first tiles showing, and updateShowingFlags marks them.
    page.setSize (891, 17 + 95 * generator.getNumPatches());
    page.setViewArea (0, 660);
    page.updateShowingFlags();

    juce::Array<PatchModel*> inView;
    for (auto* patch : generator.getPatches())
        if (patch->isShowing())
            inView.add (patch);
    ASSERT_GE (inView.size(), 6);
    const auto allGenerated = [&]
    {
        for (auto* patch : inView)
            if (! patch->isGenerated())
                return false;
        return true;
    };
    ASSERT_TRUE (pumpMessagesUntil (allGenerated, 30000));
    // The MIDI bytes of each tile in view are kept so the results after the swing change can be
    // compared with them.
    std::vector<juce::MemoryBlock> before;
    for (auto* patch : inView)
    {
        juce::MemoryOutputStream out;
        patch->getMidiFile().writeTo (out);
        before.push_back (out.getMemoryBlock());
    }

    auto& holder = dynamic_cast<ModificatorComponentsHolder&> (page.getSidePanel());
    ASSERT_NE (holder.getSwingAndOctavePanel(), nullptr);
    auto& slider = holder.getSwingAndOctavePanel()->getSwingSlider();
    // Maps a swing value to a point on the slider: 0.5 goes to x = 1 and 0.8 to width − 1. On a
    // 200-wide slider, 0.63 gives 1 + 0.433 × 198 ≈ 86.8.
    const auto at = [&] (double value)
    { return juce::Point<float> (1.0f + (float)((value - 0.5) / 0.3) * (float)(slider.getWidth() - 2), 6.0f); };
    MouseGesture drag (slider, at (0.5));
    // Steps through 0.52, 0.54 and so on up to 0.62, since the next step, 0.64, fails the < 0.635
    // test; a final move then lands on 0.63.
    for (double value = 0.52; value < 0.635; value += 0.02)
        drag.moveTo (at (value));
    drag.moveTo (at (0.63));
    drag.release();
    // The test expects exactly one gmSwingChange for the whole gesture, not one for each drag
    // step.
    EXPECT_EQ (messages.count ("gmSwingChange"), 1);
    EXPECT_NEAR (generator.getSwing(), 0.63, 1e-9);

    ASSERT_TRUE (pumpMessagesUntil (allGenerated, 30000));
    int changed = 0;
    for (int i = 0; i < inView.size(); ++i)
    {
        juce::MemoryOutputStream out;
        inView[i]->getMidiFile().writeTo (out);
        // Counts the tiles whose MIDI bytes differ from the snapshot taken before the drag.
        changed += out.getMemoryBlock() != before[(size_t)i] ? 1 : 0;
    }
    EXPECT_GT (changed, 0) << "the swung parts differ";
}

TEST_F (SidePanelTest, PlaybackLineFollowsThePlayerWithoutWaiting)
{
    auto& holder = openPanel();
    auto& line = holder.getPlaybackDisplay();
    auto& player = generator.getDawSyncedMidiFilePlayer();
    // Counts the pixels in row 1 of a snapshot that match each of two exact colours, which the
    // lambda names green and grey.
    const auto drawn = [&]
    {
        const auto shot = line.createComponentSnapshot (line.getLocalBounds(), true, 1.0f);
        int green = 0, grey = 0;
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            const auto pixel = shot.getPixelAt (x, 1);
            green += pixel == juce::Colour (0xFF45B46A) ? 1 : 0;
            grey += pixel == juce::Colour (0xFF464646) ? 1 : 0;
        }
        return std::make_pair (green, grey);
    };

    // Stopped from the start: nothing drawn, the first period stays.
    line.poll();
    // Stopped from the start, a poll leaves the period at the holder's initial value.
    EXPECT_EQ (line.getPollPeriod(), ModificatorComponentsHolder::initialPollMs);
    EXPECT_EQ (drawn(), std::make_pair (0, 0));

    // Playing an empty loop: no length, no bar.
    tick (player, true, 1, 10);
    line.poll();
    EXPECT_LT (line.getShownFraction(), 0.0);
    EXPECT_EQ (drawn(), std::make_pair (0, 0));
    EXPECT_EQ (line.getPollPeriod(), PlaybackDisplayComponent::playingPollMs);

    // A quarter through a bar of 384 ticks.
    player.setLoopSequence (384, heldNote());
    // 97 ticks into the loop of 384; the shown fraction is the player's position divided by 384.
    tick (player, true, 11, 11 + 96);
    line.poll();
    const auto state = player.getPlayState();
    EXPECT_DOUBLE_EQ (line.getShownFraction(), (double)state.position / 384.0);
    const auto [green, grey] = drawn();
    // The green pixels match the floor of barWidthFor; the remaining pixels in the row are grey.
    EXPECT_EQ (green, (int)std::floor (PlaybackDisplayComponent::barWidthFor (line.getShownFraction(), (float)panelWidth)));
    EXPECT_GE (green + grey, panelWidth - 1) << "at most the pixel at the bar's end is blended";

    // Stopped: the bar stays until the next poll confirms the stop, which clears it and slows down.
    tick (player, false, 200, 200);
    line.poll();
    EXPECT_EQ (line.getPollPeriod(), PlaybackDisplayComponent::stopConfirmMs);
    EXPECT_GT (drawn().first, 0);
    line.poll();
    EXPECT_EQ (drawn(), std::make_pair (0, 0));
    EXPECT_EQ (line.getPollPeriod(), PlaybackDisplayComponent::idlePollMs);

    // Stopped only between two polls: the bar stays and playing goes on.
    tick (player, true, 300, 340);
    line.poll();
    tick (player, false, 341, 341);
    line.poll();
    tick (player, true, 342, 350);
    line.poll();
    EXPECT_GT (line.getShownFraction(), 0.0);
    EXPECT_EQ (line.getPollPeriod(), PlaybackDisplayComponent::playingPollMs);
}

// The expected values are fraction × width, clamped to 0..width: 0.25 gives 25, 2.5 gives 100 and
// −0.5 gives 0. NaN and infinity give 0, and 1e-9 × 7 stays 7e-9 without rounding.
TEST (PlaybackBar, WidthIsClampedToTheLine)
{
    const std::pair<double, float> cases[] = { { 0.25, 100.0f },     { 1.0, 100.0f },  { 2.5, 100.0f },
                                               { 0.0, 100.0f },      { -0.5, 100.0f }, { std::nan (""), 100.0f },
                                               { INFINITY, 100.0f }, { 0.5, 0.0f },    { 1e-9, 7.0f } };
    const float expected[] = { 25.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 7e-9f };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_FLOAT_EQ (PlaybackDisplayComponent::barWidthFor (cases[i].first, cases[i].second), expected[i]) << i;
}
