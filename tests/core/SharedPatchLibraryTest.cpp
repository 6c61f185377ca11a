// The factory patch library is read once per process and copied into every later instance.
#include "generation/SharedPatchLibrary.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
/** What a view of the patches shows and a render reads, patch by patch. */
juce::StringArray describe (const GeneratorModel& generator)
{
    // One line per patch with its visible and playing fields joined by " | ", scripts shown by
    // their 64-bit hash, then one line per collection and the library's problems, so two
    // generators compare as string arrays.
    juce::StringArray lines;
    for (const auto* patch : generator.getPatches())
    {
        juce::String line;
        line << patch->getName() << " | " << patch->getBaseName() << " | " << patch->getTags().joinIntoString (",") << " | "
             << (patch->areTagsEditable() ? "editable" : "fixed") << " | " << patch->getSoundName() << " | "
             << patch->getNumberOfBeats() << " | " << patch->getProperty ("Type") << " | "
             << (patch->mayCalculateNumberOfBeats() ? "beats" : "events") << " | " << patch->getScript().hashCode64();
        // Adds each page script with its section index, so a script moved to another section also
        // changes the line.
        for (const auto* section : patch->getPageScripts())
            line << " | " << section->sectionIndex << ":" << section->scriptText.hashCode64();
        lines.add (line);
    }
    for (const auto& name : generator.getCollectionNames())
        lines.add ("collection " + name + " = " + generator.getCollection (name)->joinIntoString ("; "));
    lines.addArray (generator.getLibraryProblems());
    return lines;
}
} // namespace

TEST (SharedPatchLibrary, LaterInstancesGetThePatchesTheFirstOneRead)
{
    // isHeld must be false here, or the first instance below could reuse a library some earlier
    // test left alive.
    ASSERT_FALSE (SharedPatchLibrary::isHeld (false)) << "an instance of an earlier test is still alive";

    // Held by unique_ptr, so it can be destroyed halfway through the test.
    auto first = std::make_unique<PluginModel>();
    EXPECT_TRUE (SharedPatchLibrary::isHeld (false));
    const auto read = describe (first->getGeneratorModel());
    // More than 100 patches shows a real library was read, not an empty one.
    ASSERT_GT (first->getGeneratorModel().getNumPatches(), 100);

    PluginModel second;
    EXPECT_EQ (describe (second.getGeneratorModel()), read);
    // Name counts come along: a new patch of a base name in use gets the next number.
    for (const auto* patch : first->getGeneratorModel().getPatches())
        EXPECT_EQ (second.getGeneratorModel().getNameCount (patch->getBaseName()),
                   first->getGeneratorModel().getNameCount (patch->getBaseName()));

    // Its own patches, not the first instance's.
    const auto mine = second.getGeneratorModel().getPatches();
    // Equal descriptions give both instances the same count, so indexing both arrays by i stays in
    // range.
    const auto theirs = first->getGeneratorModel().getPatches();
    for (int i = 0; i < mine.size(); ++i)
        EXPECT_NE (mine[i], theirs[i]);

    // With the first instance gone the copy lives on in the second.
    first.reset();
    // Destroying the first instance leaves the library held, so the third instance needs no new
    // read.
    EXPECT_TRUE (SharedPatchLibrary::isHeld (false));
    PluginModel third;
    EXPECT_EQ (describe (third.getGeneratorModel()), read);
}

TEST (SharedPatchLibrary, ChangesToAnInstancesPatchesStayInIt)
{
    PluginModel first, second;
    // Index 3 is changed in the second instance only; the checks below read the first.
    auto* patch = second.getGeneratorModel().getPatches()[3];
    const auto name = patch->getName();
    const auto tags = patch->getTags();
    patch->addTag ("only here");
    patch->setSoundName ("Strings");
    patch->setGain (0.25f);

    auto* same = first.getGeneratorModel().findPatchByName (name);
    ASSERT_NE (same, nullptr);
    EXPECT_EQ (same->getTags(), tags);
    EXPECT_NE (same->getSoundName(), "Strings");
    // 1.0f is what the first instance's copy still holds, unaffected by setGain (0.25f) on the
    // second's.
    EXPECT_EQ (same->getGain(), 1.0f);

    // Created after the changes, it still gets the tags read originally.
    PluginModel third;
    EXPECT_EQ (third.getGeneratorModel().findPatchByName (name)->getTags(), tags);

    // A library read from another text (the authoring tool) is this instance's alone.
    second.getGeneratorModel().loadPatchLibraryFromText ("Name: mine\nPage 1:\n---\n");
    // The loaded text holds one patch, and it replaces the second instance's whole set.
    EXPECT_EQ (second.getGeneratorModel().getNumPatches(), 1);
    // The third and first instances still describe alike, so the shared library was not replaced.
    EXPECT_EQ (describe (third.getGeneratorModel()), describe (first.getGeneratorModel()));
}

TEST (SharedPatchLibrary, TheLastInstanceReleasesIt)
{
    {
        PluginModel one, two;
        EXPECT_TRUE (SharedPatchLibrary::isHeld (false));
    }
    // Both instances are destroyed at the end of the inner scope, and with them the last holders.
    EXPECT_FALSE (SharedPatchLibrary::isHeld (false));
}

TEST (SharedPatchLibrary, InstancesMadeAtOnceReadTheLibraryOnce)
{
    // Atomic, because all eight threads may call build at once.
    std::atomic<int> builds{ 0 };
    std::vector<std::shared_ptr<const SharedPatchLibrary>> got (8);
    const auto build = [&builds]
    {
        ++builds;
        // The delay keeps the build running while the other threads arrive, so they must wait for
        // it instead of starting their own.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        auto library = std::make_shared<SharedPatchLibrary>();
        library->problems.add ("built");
        return std::shared_ptr<const SharedPatchLibrary> (library);
    };

    std::vector<std::thread> threads;
    for (size_t k = 0; k < got.size(); ++k)
        threads.emplace_back ([&, k] { got[k] = SharedPatchLibrary::obtain (true, build); });
    for (auto& t : threads)
        t.join();

    // One build, and every thread got the same pointer.
    EXPECT_EQ (builds.load(), 1);
    for (const auto& library : got)
        EXPECT_EQ (library, got.front());
    EXPECT_TRUE (SharedPatchLibrary::isHeld (true));
    // Dropping every returned pointer releases the library, so isHeld does not count as a holder
    // of its own.
    got.clear();
    EXPECT_FALSE (SharedPatchLibrary::isHeld (true));

    // A failed build is not kept: the next instance tries again.
    EXPECT_EQ (SharedPatchLibrary::obtain (true, [] { return std::shared_ptr<const SharedPatchLibrary>(); }), nullptr);
    // A build that returns null leaves nothing held, so a later obtain builds again.
    EXPECT_FALSE (SharedPatchLibrary::isHeld (true));
}
