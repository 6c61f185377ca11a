// An installed sub-project writes the current page on the message thread, and a background
// generation pass writes the same pages on its thread: the engine ends a running pass before it
// writes, whether a page switch or a parameter change (after the editor's check timer) asks. A page
// switch while the pass renders reaches the engine too, though the pass holds the loading flag. For a
// parameter change the pass waits after its first patch until the engine has generated or the pass
// is told to stop, so it still runs when the check timer fires, however quickly it renders.
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "subprojects/SubProjectLyrandel.h"
#include "subprojects/SubProjectQuibb.h"
#include "support/TestSupport.h"
#include "ui/SubProjectLyrandelComponent.h"
#include "ui/SubProjectQuibbComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** An engine noting after each generation whether a pass was still running. */
template <typename Engine> class PassWatchingEngine : public Engine
{
public:
    explicit PassWatchingEngine (PluginModel& model)
        : Engine (model),
          generator (model.getGeneratorModel())
    {
    }

    void generate() override
    {
        Engine::generate();
        passRanOn.push_back (generator.isGenerationRunning());
        generated = true;
    }

    GeneratorModel& generator;
    std::vector<bool> passRanOn;
    std::atomic<bool> generated{ false };
};

template <typename Engine> class EngineDuringGeneration : public ::testing::Test
{
protected:
    EngineDuringGeneration()
    {
        generator.getChordProgressionModel().setExampleProgression();
        auto owned = std::make_unique<PassWatchingEngine<Engine>> (model);
        engine = owned.get();
        model.installSubProjectForTesting (std::move (owned));
        engine->passRanOn.clear();
        engine->generated = false;
    }

    ~EngineDuringGeneration() override
    {
        generator.stopGeneration();
        generator.resultCheckHook = nullptr;
        model.installSubProjectForTesting (nullptr);
    }

    /** Long patches, all due, and a background pass asked for: true once it renders a patch
        (the pages are then the pass's, and so is the loading flag). */
    bool startLongPass()
    {
        juce::String library;
        for (const auto* name : { "a", "b", "c", "d" })
            library << "Name: " << name
                    << "\nNumberOfBeats: 2048\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n---\n";
        generator.loadPatchLibraryFromText (library);
        generator.resetGeneratedState();
        for (auto* patch : generator.getPatches())
            patch->setShowing (true);
        generator.startGeneration (true, true, false, {});
        return pumpMessagesUntil ([this] { return generator.isGenerationRunning() && (model.isLoading() || passHeld.load()); },
                                  30000);
    }

    /** Before startLongPass: the pass, once its first patch is rendered, waits until the engine
        has generated or the pass is told to stop. */
    void holdThePassForTheEngine()
    {
        generator.resultCheckHook = [this] (PatchModel&)
        {
            passHeld = true;
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;
            while (! engine->generated.load() && ! model.isStopRequested() && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();
        };
    }

    PluginModel model;
    GeneratorModel& generator = model.getGeneratorModel();
    PassWatchingEngine<Engine>* engine = nullptr;
    std::atomic<bool> passHeld{ false };
};

using SubProjectDuringGeneration = EngineDuringGeneration<SubProjectQuibb>;
using ChordTransformDuringGeneration = EngineDuringGeneration<SubProjectLyrandel>;
} // namespace

TEST_F (SubProjectDuringGeneration, APageSwitchEndsTheRunningPassFirst)
{
    ASSERT_TRUE (startLongPass());
    ASSERT_TRUE (model.setCurrentPage (3, false));
    ASSERT_EQ (engine->passRanOn.size(), 1u) << "the engine did not follow the page switch";
    EXPECT_FALSE (engine->passRanOn[0]);

    // What the pass left undone is rendered by the pass after it.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return generator.getPatches().getLast()->isGenerated(); }, 300000));
}

TEST_F (SubProjectDuringGeneration, AParameterChangeEndsTheRunningPassFirst)
{
    auto& editor = SubProjectQuibbComponent::attachTo (*engine);
    auto* slider = dynamic_cast<juce::Slider*> (engine->maxLength.getView()->getWidget());
    ASSERT_NE (slider, nullptr);
    holdThePassForTheEngine();
    ASSERT_TRUE (startLongPass());

    slider->setValue (5.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! engine->passRanOn.empty(); }, 30000));
    EXPECT_FALSE (engine->passRanOn[0]);
    EXPECT_EQ (model.getCurrentPage()->getPattern (0)->getLength(), 5);
    juce::ignoreUnused (editor);
}

TEST_F (ChordTransformDuringGeneration, AParameterChangeEndsTheRunningPassFirst)
{
    SubProjectLyrandelComponent::attachTo (*engine);
    holdThePassForTheEngine();
    ASSERT_TRUE (startLongPass());

    engine->tripletize.toggle();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! engine->passRanOn.empty(); }, 30000));
    EXPECT_FALSE (engine->passRanOn[0]);
}
