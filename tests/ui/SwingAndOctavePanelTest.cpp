/*
 * Tests the side panel's swing, octave, speed and swing-type controls against the generator model.
 * Each test opens the panel through the shared fixture, works the controls with mouse gestures or
 * direct calls, then calls deliver to flush pending messages and checks which change messages came
 * out and what the generator now holds. The point helpers turn a value into a pixel on the swing
 * or octave bar. The note helpers collect and measure note-on times of a rendered patch, so the
 * last test can compare parts before and after each control change.
 */
#include "ui/SidePanelFixture.h"

namespace
{
class SwingAndOctavePanelTest : public SidePanelFixture
{
protected:
    void SetUp() override
    {
        // Opening the panel can post messages of its own; delivering them here keeps them out of
        // the first deliver() result that a test checks.
        openPanel();
        deliver();
    }

    /** Where the swing bar shows a value (the bar runs from x 1 to its width − 1). */
    juce::Point<float> swingPoint (double value)
    {
        auto& slider = swingPanel().getSwingSlider();
        // Maps the value linearly onto the bar's inner width. For example, with a range of 0 to 1
        // and a width of 102, a value of 0.63 gives x = 1 + 0.63 × 100 = 64.
        const auto proportion = (value - slider.getMinimum()) / (slider.getMaximum() - slider.getMinimum());
        return { 1.0f + (float)proportion * (float)(slider.getWidth() - 2), (float)slider.getHeight() / 2.0f };
    }

    /** The middle of the octave bar's cell for a shift. */
    juce::Point<float> octavePoint (int shift)
    {
        auto& slider = swingPanel().getOctaveSlider();
        // The bar holds five cells, one for each shift from −2 to 2. shift + 2 picks the cell and
        // + 0.5 its centre: at a width of 102 each cell is 20 wide, so shift −1 lands at x = 1 +
        // 20 × 1.5 = 31.
        const float cell = (float)(slider.getWidth() - 2) / 5.0f;
        return { 1.0f + cell * ((float)(shift + 2) + 0.5f), (float)slider.getHeight() / 2.0f };
    }
};

/** Note-on times and numbers of every track of a patch's part, in time order. */
std::vector<std::pair<int, int>> notesOf (const PatchModel& patch)
{
    std::vector<std::pair<int, int>> notes;
    // Every track is scanned, so the result covers the whole part and not only its first track.
    const auto file = patch.getMidiFile();
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            if (holder->message.isNoteOn())
                notes.push_back ({ (int)holder->message.getTimeStamp(), holder->message.getNoteNumber() });
    // Pairs sort by time and then by note number, so two renders of the same part line up element
    // by element.
    std::sort (notes.begin(), notes.end());
    return notes;
}

/** The median distance between successive onsets; notes that start within a few ticks of each
    other (a chord, a humanised chord) count as one onset. */
double medianSpacing (const std::vector<std::pair<int, int>>& notes)
{
    std::vector<int> onsets;
    // A note opens a new onset only if it starts more than 4 ticks after the last onset, not after
    // the previous note. Notes at 0, 3 and 6 give onsets 0 and 6.
    for (const auto& note : notes)
        if (onsets.empty() || note.first - onsets.back() > 4)
            onsets.push_back (note.first);
    std::vector<int> gaps;
    for (size_t i = 1; i < onsets.size(); ++i)
        gaps.push_back (onsets[i] - onsets[i - 1]);
    // With fewer than two onsets there is no gap to measure.
    if (gaps.empty())
        return 0.0;
    std::sort (gaps.begin(), gaps.end());
    // For an even count this takes the upper middle gap: gaps 10, 20, 30 and 40 give index 2,
    // which is 30.
    return gaps[gaps.size() / 2];
}
} // namespace

TEST_F (SwingAndOctavePanelTest, SwingIsAppliedOnceWhenTheDragEnds)
{
    auto& slider = swingPanel().getSwingSlider();
    auto& caption = swingPanel().getSwingCaption();
    // Every patch is marked generated first, so the end of the test can show that applying the
    // swing clears each flag.
    generator.resetGeneratedState();
    for (auto* patch : generator.getPatches())
        patch->setGenerated (true, true);

    MouseGesture drag (slider, swingPoint (0.5));
    EXPECT_EQ (caption.getText(), "0.5");
    drag.moveTo (swingPoint (0.55));
    EXPECT_EQ (caption.getText(), "0.55");
    drag.moveTo (swingPoint (0.63));
    EXPECT_EQ (caption.getText(), "0.63");
    // Nothing reaches the model while the drag goes on, also not a message that arrives meanwhile.
    generator.sendActionMessage ("gmSomethingElse");
    EXPECT_FALSE (deliver().contains ("gmSwingChange"));
    EXPECT_EQ (generator.getSwing(), 0.5);
    EXPECT_NEAR (slider.getValue(), 0.63, 1e-9);

    drag.release();
    EXPECT_EQ (caption.getText(), "Swing");
    // Only the release sends the change, and it sends it once, with the last dragged value.
    EXPECT_EQ (deliver().joinIntoString (","), "gmSwingChange");
    EXPECT_NEAR (generator.getSwing(), 0.63, 1e-9);
    for (auto* patch : generator.getPatches())
        EXPECT_FALSE (patch->isGenerated()) << patch->getName();
}

TEST_F (SwingAndOctavePanelTest, SwingGesturesWithoutAChange)
{
    auto& caption = swingPanel().getSwingCaption();

    // Dragged away and back: the caption returns, nothing is sent.
    MouseGesture there (swingPanel().getSwingSlider(), swingPoint (0.5));
    // Moving away and then back to the start value leaves no net change, so the release sends
    // nothing.
    there.moveTo (swingPoint (0.7));
    there.moveTo (swingPoint (0.5));
    there.release();
    EXPECT_EQ (caption.getText(), "Swing");
    EXPECT_TRUE (deliver().isEmpty());

    // A click without a drag applies the value clicked.
    MouseGesture::click (swingPanel().getSwingSlider(), swingPoint (0.7));
    EXPECT_EQ (deliver().joinIntoString (","), "gmSwingChange");
    EXPECT_NEAR (generator.getSwing(), 0.7, 1e-9);

    // A change that is no drag (wheel, keys) is applied at once.
    swingPanel().getSwingSlider().setValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ (deliver().joinIntoString (","), "gmSwingChange");
    EXPECT_NEAR (generator.getSwing(), 0.6, 1e-9);
    EXPECT_EQ (caption.getText(), "Swing");
}

TEST_F (SwingAndOctavePanelTest, OctaveSpeedAndGridRunTheSetters)
{
    MouseGesture::click (swingPanel().getOctaveSlider(), octavePoint (-1));
    EXPECT_EQ (generator.getOctaveShift(), -1);
    EXPECT_EQ (deliver().joinIntoString (","), "gmOctShiftChange");

    auto& speed = swingPanel().getSpeedBox();
    // Item id 4 is the 2.0x factor and id 1 is the 0.25x factor, going by the values this test
    // checks.
    speed.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (generator.getSpeedModificator(), 2.0);
    EXPECT_EQ (deliver().joinIntoString (","), "gmSpeedModificatorChange");
    speed.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (generator.getSpeedModificator(), 0.25);
    deliver();

    swingPanel().getEighthsButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return generator.getSwingType() == 8; }));
    EXPECT_EQ (deliver().joinIntoString (","), "gmSwingTypeChange");
    EXPECT_TRUE (swingPanel().getEighthsButton().getToggleState());
    EXPECT_FALSE (swingPanel().getSixteenthsButton().getToggleState());
    // The button already on changes nothing.
    swingPanel().getEighthsButton().triggerClick();
    EXPECT_TRUE (deliver().isEmpty());
}

TEST_F (SwingAndOctavePanelTest, ControlsShowTheModelsValues)
{
    generator.setSwing (0.7);
    generator.setOctaveShift (2);
    generator.setSpeedModificator (0.5);
    generator.setSwingType (8);
    // The panel learns the model's values through the delivered messages; the last check shows
    // that showing them posts nothing back.
    deliver();
    EXPECT_NEAR (swingPanel().getSwingSlider().getValue(), 0.7, 1e-9);
    EXPECT_EQ (swingPanel().getOctaveSlider().getValue(), 2.0);
    EXPECT_EQ (swingPanel().getSpeedBox().getText(), "0.5x");
    EXPECT_TRUE (swingPanel().getEighthsButton().getToggleState());
    EXPECT_FALSE (swingPanel().getSixteenthsButton().getToggleState());
    EXPECT_TRUE (deliver().isEmpty()) << "showing a value sends nothing back";

    // A factor the list does not offer (a saved state) is shown as it is; "1.0x" is then a change.
    generator.setSpeedModificator (1.5);
    deliver();
    EXPECT_EQ (swingPanel().getSpeedBox().getText(), "1.5x");
    swingPanel().getSpeedBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (generator.getSpeedModificator(), 1.0);
}

TEST_F (SwingAndOctavePanelTest, ZeroPointTwoFiveIsOfferedOnlyWhenSwitchedOn)
{
    // The variable is read when the panel is built, so each panel is built after its value is set.
    // When switched off, the box has 3 items and no id 1.
    pluginModel.setIntVariable ("showTempoField025", 0);
    SwingAndOctavePanel without (pluginModel);
    EXPECT_EQ (without.getSpeedBox().getNumItems(), 3);
    EXPECT_EQ (without.getSpeedBox().indexOfItemId (1), -1);
    pluginModel.setIntVariable ("showTempoField025", 1);
    SwingAndOctavePanel with (pluginModel);
    EXPECT_EQ (with.getSpeedBox().getItemText (0), "0.25x");
}

TEST_F (SwingAndOctavePanelTest, RenderedPartsFollowTheControls)
{
    auto patches = generator.getPatches();
    // Four patches are needed to render; with fewer the test cannot run and is skipped.
    if (patches.size() < 4)
        GTEST_SKIP() << "the library has too few patches";
    patches.resize (4);
    auto& progression = generator.getChordProgressionModel();
    progression.setExampleProgression();
    // The chord file and notes are taken once, so every render uses the same progression and only
    // the controls differ.
    const auto chordFile = progression.getCurrentSequence();
    const auto chords = progression.getCurrentNotes();
    auto render = [&]
    {
        std::vector<std::vector<std::pair<int, int>>> parts;
        for (auto* patch : patches)
        {
            // Each render regenerates the patch under the generator's current settings, replacing
            // its previous result.
            generator.generatePatch (*patch, chordFile, chords);
            parts.push_back (notesOf (*patch));
        }
        return parts;
    };
    const auto plain = render();
    for (const auto& part : plain)
        ASSERT_FALSE (part.empty());

    // Octave −1: every note 12 lower, at the same time.
    MouseGesture::click (swingPanel().getOctaveSlider(), octavePoint (-1));
    const auto lower = render();
    for (size_t p = 0; p < plain.size(); ++p)
    {
        ASSERT_EQ (lower[p].size(), plain[p].size()) << patches[(int)p]->getName();
        for (size_t n = 0; n < plain[p].size(); ++n)
            EXPECT_EQ (lower[p][n], std::make_pair (plain[p][n].first, plain[p][n].second - 12)) << patches[(int)p]->getName();
    }
    // The octave goes back to 0 so the speed comparison that follows sees only the speed change.
    MouseGesture::click (swingPanel().getOctaveSlider(), octavePoint (0));

    // 2.0x: the notes come twice as fast.
    swingPanel().getSpeedBox().setSelectedId (4, juce::sendNotificationSync);
    const auto faster = render();
    for (size_t p = 0; p < plain.size(); ++p)
        EXPECT_NEAR (medianSpacing (faster[p]) / medianSpacing (plain[p]), 0.5, 0.05) << patches[(int)p]->getName();
    // Back to 1.0x (id 3), so the swing comparison sees only the swing.
    swingPanel().getSpeedBox().setSelectedId (3, juce::sendNotificationSync);

    // Swing 0.63: the parts change.
    MouseGesture drag (swingPanel().getSwingSlider(), swingPoint (0.5));
    drag.moveTo (swingPoint (0.63));
    drag.release();
    const auto swung = render();
    int changed = 0;
    for (size_t p = 0; p < plain.size(); ++p)
        changed += swung[p] != plain[p] ? 1 : 0;
    EXPECT_GT (changed, 0);
}
