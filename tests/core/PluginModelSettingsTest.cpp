/*
 * Tests how a PluginModel built on a machine where the product has never run installs its factory
 * content, previews with the installed piano soundfont, and stores settings. Each case starts and
 * ends with the user folders removed. Cases that wait on background work, such as an install
 * another process holds the lock for or a settings broadcast, pump the message loop until a
 * condition holds. The settings cases write the settings file through one instance and check that
 * every live instance, and any instance built later, reads the same variables back.
 */
#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "core/SettingsHelper.h"
#include "core/VersionManager.h"
#include "generation/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "support/FluidLogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Every case starts on a machine where the product has never run. */
class PluginModelSettings : public testing::Test
{
protected:
    void SetUp() override { clearUserFolders(); }
    void TearDown() override
    {
        // Runs the dispatch loop for at most a millisecond, so messages still queued by the case
        // are handled before the folders are removed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        clearUserFolders();
    }

    static void clearUserFolders()
    {
        TestHome::remove (getProductFolder());
        TestHome::remove (UserFolders::get().sharedDataFolder);
    }

    // Sorted so that two listings of the same tree compare equal whatever order findChildFiles
    // returns them in; a case compares two listings to prove an instance wrote nothing.
    static juce::Array<juce::File> allFiles()
    {
        auto files = getProductFolder().findChildFiles (juce::File::findFilesAndDirectories, true);
        files.sort();
        return files;
    }
};

// The sound type is already soundFontSound at construction, before the background load has ended;
// only after finishBackgroundLoad are the path and the count of loaded soundfonts checked.
TEST_F (PluginModelSettings, FirstInstancePreviewsWithThePianoItJustInstalled)
{
    PluginModel first;
    auto& preview = first.getSynthAudioSource();
    EXPECT_EQ (preview.getSoundType(), SynthAudioSource::soundFontSound);
    EXPECT_TRUE (preview.getSoundNames().contains ("Grand Piano"));
    EXPECT_EQ (preview.getSoundName(), "Grand Piano");

    // The piano loads in the background; once it has, it is what the preview plays.
    preview.getSoundfontAudioSource().finishBackgroundLoad();
    EXPECT_EQ (preview.getSoundType(), SynthAudioSource::soundFontSound);
    EXPECT_EQ (juce::File (preview.getSoundfontAudioSource().getCurrentPath()).getFileNameWithoutExtension(), "Grand Piano");
    EXPECT_EQ (preview.getSoundfontAudioSource().getNumLoadedSoundFonts(), 1);
    EXPECT_TRUE (preview.getLastError().isEmpty()) << preview.getLastError();
}

// A second FileLock on install.lock is taken before the model exists, so the model finds the
// install already locked; it must not block on it, so its extraction stays running and the preview
// uses the sine sound.
TEST_F (PluginModelSettings, FirstInstanceWhileAnotherProcessInstallsPreviewsWithThePianoOnceThatInstallHasEnded)
{
    ASSERT_TRUE (getSettingsFolder().createDirectory());
    FileLock otherProcess (getSettingsFolder().getChildFile ("install.lock"));
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

    PluginModel first;
    auto& preview = first.getSynthAudioSource();
    EXPECT_TRUE (first.getVersionManager().isExtractionRunning()) << "made without waiting for the other install";
    EXPECT_EQ (preview.getSoundType(), SynthAudioSource::sineSound) << "no piano there yet";

    // The other process's install ends: the content, the marker, then the lock.
    int size = 0;
    // size receives the resource's byte count, which extractArchive needs as a size_t.
    const auto* archive = getEmbeddedResource ("factorydataCorvalis_zip", size);
    ASSERT_TRUE (VersionManager::extractArchive (archive, static_cast<size_t> (size), getProductFolder(), nullptr));
    // The marker file named 1.0.0 holding "true" is written after the content and before the lock
    // is released, the order another install ends in, so the waiting model finds a finished
    // install.
    ASSERT_TRUE (getSettingsFolder().getChildFile ("1.0.0").replaceWithText ("true"));
    otherProcess.release();

    // The model learns of the release only through the message loop, so the loop is pumped until
    // its extraction has stopped running.
    ASSERT_TRUE (pumpMessagesUntil ([&first] { return ! first.getVersionManager().isExtractionRunning(); }));
    EXPECT_EQ (preview.getSoundType(), SynthAudioSource::soundFontSound);
    preview.getSoundfontAudioSource().finishBackgroundLoad();
    EXPECT_EQ (juce::File (preview.getSoundfontAudioSource().getCurrentPath()).getFileNameWithoutExtension(), "Grand Piano");
    EXPECT_TRUE (preview.getLastError().isEmpty()) << preview.getLastError();
}

/** Writes the file's bytes twice, one copy after the other, as an install by two processes at
    once with the framework's zip extraction could; the bytes it had. */
juce::MemoryBlock writeTwiceOver (const juce::File& file)
{
    juce::MemoryBlock bytes, doubled;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    doubled = bytes;
    doubled.append (bytes.getData(), bytes.getSize());
    EXPECT_TRUE (file.replaceWithData (doubled.getData(), doubled.getSize()));
    return bytes;
}

// A missing or unreadable file yields an empty block, as the load result is ignored; compared with
// non-empty original bytes this fails the check.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The preview has loaded the factory piano without an error, and a note sounds through it. */
void expectPreviewPlaysThePiano (SynthAudioSource& preview)
{
    // The load is finished first so the sound type, path and last error describe the completed
    // load rather than one still running.
    preview.getSoundfontAudioSource().finishBackgroundLoad();
    ASSERT_EQ (preview.getSoundType(), SynthAudioSource::soundFontSound);
    EXPECT_EQ (juce::File (preview.getSoundfontAudioSource().getCurrentPath()).getFileName(), "Grand Piano.sf3");
    EXPECT_TRUE (preview.getLastError().isEmpty()) << preview.getLastError();

    // 24000 samples at 48 kHz is half a second of audio rendered after a note-on for note 60,
    // velocity 100, at sample 0; an RMS above 0.01 on the first channel shows the piano sounded.
    constexpr int samples = 24000;
    preview.prepareToPlay (512, 48000.0);
    juce::AudioBuffer<float> out (2, samples);
    preview.addMessageToQueue (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    preview.renderBlock (out, 0, samples);
    preview.releaseResources();
    EXPECT_GT (out.getRMSLevel (0, 0, samples), 0.01f);
}

// The factory content is installed without a model, then the piano and a chord progression are
// doubled, so the model built next must detect both and restore their original bytes.
TEST_F (PluginModelSettings, AnInstanceRewritesFactoryFilesWrittenTwiceOverAndPreviewsWithThePiano)
{
    VersionManager (getProductFolder(), nullptr).extractFactoryContentIfNeeded (true);
    const auto piano = getDataFolder().getChildFile ("sounds/Grand Piano.sf3");
    const auto progression = getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps");
    const auto pianoBytes = writeTwiceOver (piano);
    const auto progressionBytes = writeTwiceOver (progression);
    // With an empty original the doubled file would also be empty and the comparisons below would
    // prove nothing.
    ASSERT_FALSE (pianoBytes.isEmpty() || progressionBytes.isEmpty());

    // FluidSynth would say why a load failed: nothing is loaded but the whole piano.
    FluidLogCapture log;
    PluginModel model;
    EXPECT_TRUE (contentOf (piano) == pianoBytes);
    EXPECT_TRUE (contentOf (progression) == progressionBytes);
    expectPreviewPlaysThePiano (model.getSynthAudioSource());
    EXPECT_EQ (log.lines(), juce::StringArray());
}

// While the lock is held the model does not start loading the doubled piano and previews with the
// sine sound; after the release its extraction ends with the piano restored and loaded with no
// FluidSynth log lines.
TEST_F (PluginModelSettings, AnInstanceMadeWhileAnotherHoldsTheInstallLockPreviewsWithThePianoOnceItIsRepaired)
{
    VersionManager (getProductFolder(), nullptr).extractFactoryContentIfNeeded (true);
    const auto piano = getDataFolder().getChildFile ("sounds/Grand Piano.sf3");
    const auto pianoBytes = writeTwiceOver (piano);
    FileLock otherProcess (getSettingsFolder().getChildFile ("install.lock"));
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

    FluidLogCapture log;
    PluginModel model;
    auto& preview = model.getSynthAudioSource();
    EXPECT_TRUE (model.getVersionManager().isExtractionRunning()) << "made without waiting for the lock";
    EXPECT_EQ (preview.getSoundType(), SynthAudioSource::sineSound);
    EXPECT_FALSE (preview.getSoundfontAudioSource().isLoadingInBackground()) << "the piano written twice is not loaded";

    otherProcess.release();
    ASSERT_TRUE (pumpMessagesUntil ([&model] { return ! model.getVersionManager().isExtractionRunning(); }));
    EXPECT_TRUE (contentOf (piano) == pianoBytes);
    expectPreviewPlaysThePiano (preview);
    EXPECT_EQ (log.lines(), juce::StringArray());
}

// Twelve rounds so that instances after the first find the piano installed and start a background
// load that is still running when they are destroyed.
TEST_F (PluginModelSettings, InstancesDestroyedWhileTheirSoundFontLoadsLeaveNothingBehind)
{
    // Made and dropped at once, as a host scanning plug-ins does; the first installs the piano
    // and each loads it in the background. Under the thread sanitizer this checks the loading
    // threads against destruction.
    for (int round = 0; round < 12; ++round)
    {
        PluginModel model;
        EXPECT_EQ (model.getSynthAudioSource().getSoundType(), SynthAudioSource::soundFontSound);
    }
}

// The marker, not the presence of the files, decides whether the factory content is installed:
// with the marker present a second instance restores nothing and does not touch the marker, while
// removing the marker makes a third instance install the missing piano again.
TEST_F (PluginModelSettings, FirstInstanceInstallsSecondWritesNothingMissingMarkerReinstalls)
{
    {
        PluginModel first;
        EXPECT_FALSE (first.hasFatalSettingsError());
    }
    for (const auto* folder :
         { "data/sounds", "data/chord progressions", "patterns", "presets", "presets_new", "settings", "themes" })
        EXPECT_TRUE (getProductFolder().getChildFile (folder).isDirectory()) << folder;
    EXPECT_TRUE (getOwnChordProgressionsFolder().isDirectory());
    const auto marker = getSettingsFolder().getChildFile ("1.0.0");
    EXPECT_EQ (marker.loadFileAsString(), "true");
    // The write check leaves nothing behind.
    EXPECT_FALSE (getSettingsFolder().getChildFile ("testWrite").exists());

    const auto soundFont = getDataFolder().getChildFile ("sounds/Grand Piano.sf3");
    ASSERT_TRUE (TestHome::remove (soundFont));
    const auto before = allFiles();
    const auto markerTime = marker.getLastModificationTime();
    {
        PluginModel second;
    }
    EXPECT_EQ (allFiles(), before);
    EXPECT_EQ (marker.getLastModificationTime(), markerTime);

    ASSERT_TRUE (marker.deleteFile());
    {
        PluginModel third;
    }
    EXPECT_TRUE (soundFont.existsAsFile());
    EXPECT_TRUE (marker.existsAsFile());
}

// The string form of an int variable carries its type, as "int 900"; an unknown name gives the
// default passed in, and an unknown colour gives opaque black, 0xFF000000.
TEST_F (PluginModelSettings, AccessorsReadTheFactoryVariables)
{
    PluginModel model;
    EXPECT_EQ (model.getIntVariable ("uiWidth", 0), 900);
    EXPECT_EQ (model.getStringVariable ("uiWidth", ""), "int 900");
    EXPECT_EQ (model.getIntVariable ("missing", 17), 17);
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 1.0), 1.0);
    EXPECT_EQ (model.getColourVariable ("noSuchColour").getARGB(), 0xFF000000u);
    EXPECT_EQ (model.getColourVariable ("cPatchLine").getARGB(), 0xFF131313u);
    EXPECT_EQ (juce::StringArray::fromLines (model.getStringVariable ("chordTransformActions", "")).size(), 3);

    model.setStringVariable ("lastMidiExportFolder", "/x");
    model.setDoubleVariable ("uiScaleFactor", 1.5);
    EXPECT_EQ (model.getStringVariable ("lastMidiExportFolder", ""), "/x");
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 1.0), 1.5);
}

// A plain file at the settings folder's path makes the write check fail: the model reports the
// fatal error with the text settingsFolderErrorText builds for that path and writes no marker.
TEST_F (PluginModelSettings, UnwritableSettingsFolderSetsTheFatalError)
{
    // A file where the settings folder belongs: nothing can be written there, not even by root.
    ASSERT_TRUE (getSettingsFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (getSettingsFolder().replaceWithText ("blocked"));

    PluginModel model;
    EXPECT_TRUE (model.hasFatalSettingsError());
    EXPECT_EQ (model.getFatalSettingsErrorText(), PluginModel::settingsFolderErrorText (getSettingsFolder()));
    EXPECT_TRUE (model.getFatalSettingsErrorText().startsWith (
        "Error: It is not possible to write to the settings directory.\nThis is a severe error that means that the product "
        "won't work properly.\n\nSettings directory:\n"
        + getSettingsFolder().getFullPathName() + "\n\nYou can contact the Brightmoss support here:\n"));
    EXPECT_FALSE (getSettingsFolder().getChildFile ("1.0.0").exists());
    EXPECT_EQ (model.getFactoryInstallErrorText(), "") << "the content is there: the settings folder is told as itself";
}

// A file in place of the sounds folder makes the install fail: the failure records that folder,
// its text is shown until dismissFactoryInstallError, and no marker is written, so the next start
// with the way clear installs the piano and writes the marker.
TEST_F (PluginModelSettings, AFailedFactoryInstallIsToldUntilTheUserHasReadItAndAStartWithRoomCompletes)
{
    // A file where the sounds folder belongs: the piano and its licence cannot be installed.
    const auto sounds = getDataFolder().getChildFile ("sounds");
    ASSERT_TRUE (getDataFolder().createDirectory() && sounds.replaceWithText ("in the way"));
    {
        PluginModel model;
        EXPECT_FALSE (model.hasFatalSettingsError());
        const auto& failure = model.getVersionManager().getLastFailure();
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->folder, sounds);
        EXPECT_EQ (model.getFactoryInstallErrorText(), VersionManager::failureText (*failure));
        model.dismissFactoryInstallError();
        EXPECT_EQ (model.getFactoryInstallErrorText(), "");
    }
    EXPECT_FALSE (getSettingsFolder().getChildFile ("1.0.0").exists());

    ASSERT_TRUE (sounds.deleteFile());
    PluginModel next;
    EXPECT_EQ (next.getFactoryInstallErrorText(), "");
    EXPECT_TRUE (sounds.getChildFile ("Grand Piano.sf3").existsAsFile());
    EXPECT_EQ (getSettingsFolder().getChildFile ("1.0.0").loadFileAsString(), "true");
}

// A testWrite file already present is kept with its content, while an empty one is removed as the
// next case shows.
TEST_F (PluginModelSettings, ExistingWriteTestMarkerIsLeftAlone)
{
    ASSERT_TRUE (getSettingsFolder().createDirectory());
    const auto marker = getSettingsFolder().getChildFile ("testWrite");
    ASSERT_TRUE (marker.replaceWithText ("from an earlier start"));

    PluginModel model;
    EXPECT_FALSE (model.hasFatalSettingsError());
    EXPECT_EQ (marker.loadFileAsString(), "from an earlier start");
}

// Both passes must end with no testWrite file: the write check removes its own, and in the second
// pass it also removes the empty one created before the model.
TEST_F (PluginModelSettings, WriteCheckRemovesItsMarkerAndTheEmptyOneOfEarlierVersions)
{
    ASSERT_TRUE (getSettingsFolder().createDirectory());
    const auto marker = getSettingsFolder().getChildFile ("testWrite");
    for (const bool leftOver : { false, true })
    {
        SCOPED_TRACE (leftOver ? "an empty marker left by an earlier version" : "no marker");
        if (leftOver)
        {
            ASSERT_TRUE (marker.create());
        }
        PluginModel model;
        EXPECT_FALSE (model.hasFatalSettingsError());
        EXPECT_FALSE (marker.exists());
    }
}

// devMode.txt is looked for only when a model is built: the first model sees none, and a model
// built after it is created reports dev mode.
TEST_F (PluginModelSettings, DeveloperFlagFollowsTheFileAtConstruction)
{
    ASSERT_TRUE (getSettingsFolder().createDirectory());
    {
        PluginModel model;
        EXPECT_FALSE (model.isDevMode());
    }
    ASSERT_TRUE (getSettingsFolder().getChildFile ("devMode.txt").create());
    PluginModel model;
    EXPECT_TRUE (model.isDevMode());
}

// Each PluginModel counts as one user of the shared SettingsHelper; the helper exists while the
// count is above zero and is gone at zero, when a broadcast must still be harmless.
TEST_F (PluginModelSettings, SettingsHelperLivesAsLongAsItsLastUser)
{
    ASSERT_EQ (SettingsHelper::getInstance(), nullptr);
    auto first = std::make_unique<PluginModel>();
    auto second = std::make_unique<PluginModel>();
    EXPECT_EQ (SettingsHelper::getUserCount(), 2);
    first.reset();
    EXPECT_NE (SettingsHelper::getInstance(), nullptr);
    EXPECT_EQ (SettingsHelper::getUserCount(), 1);
    second.reset();
    EXPECT_EQ (SettingsHelper::getInstance(), nullptr);
    EXPECT_EQ (SettingsHelper::getUserCount(), 0);
    PluginModel::broadcastSettingsChange(); // no users: nothing to send to
}

// Records every action message it receives; registered with SettingsHelper::addUser to observe the
// broadcast sent after a settings write.
struct Counter : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

// Characters the file cannot hold as they are are written as tokens: a backslash as __BACKSLASH__,
// / as __SLASH__, < and > as __LT__ and __GT__, & as __AND__, so "/home/x/<out>" is stored as
// "__SLASH__home__SLASH__x__SLASH____LT__out__GT__".
TEST_F (PluginModelSettings, WritingSettingsRoundTripsAndReachesEveryInstance)
{
    PluginModel writer;
    PluginModel other;
    Counter counter;
    SettingsHelper::addUser (&counter);

    const juce::String windowsPath ("C:\\Users\\x\\Music");
    writer.setStringVariable ("lastMidiImportFolder", windowsPath);
    writer.setStringVariable ("lastMidiExportFolder", "/home/x/<out> & more");
    writer.setStringVariable ("lockGeneratorScale", "C Minor");
    writer.setStringVariable ("lastMidiPatternImportFolder", "/patterns");
    writer.setDoubleVariable ("uiScaleFactor", 1.7);
    writer.setInputTransformText ("6,0,0,0,0,0,0_");
    ASSERT_TRUE (writer.getLoadSave().writeSettings());

    const auto fileText = LoadSave::getSettingsFile().loadFileAsString();
    EXPECT_TRUE (fileText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << fileText;
    EXPECT_TRUE (fileText.contains ("C:__BACKSLASH__Users__BACKSLASH__x__BACKSLASH__Music")) << fileText;
    EXPECT_TRUE (fileText.contains ("__SLASH__home__SLASH__x__SLASH____LT__out__GT__ __AND__ more")) << fileText;

    // The broadcast updateSettingsInAllInstances arrives through the message loop; once the
    // counter has seen it, the other instance has re-read the file and the counter can be removed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.received.contains ("updateSettingsInAllInstances"); }));
    SettingsHelper::removeUser (&counter);

    // The other instance re-read the file on the broadcast.
    EXPECT_EQ (other.getStringVariable ("lastMidiImportFolder", ""), windowsPath);
    EXPECT_EQ (other.getStringVariable ("lastMidiExportFolder", ""), "/home/x/<out> & more");
    EXPECT_EQ (other.getStringVariable ("lockGeneratorScale", ""), "C Minor");
    EXPECT_EQ (other.getStringVariable ("lastMidiPatternImportFolder", ""), "/patterns");
    EXPECT_DOUBLE_EQ (other.getDoubleVariable ("uiScaleFactor", 1.0), 1.7);
    EXPECT_EQ (other.getInputTransformText(), "6,0,0,0,0,0,0_");

    // A new instance reads it at construction.
    PluginModel later;
    EXPECT_EQ (later.getStringVariable ("lastMidiImportFolder", ""), windowsPath);
    EXPECT_DOUBLE_EQ (later.getDoubleVariable ("uiScaleFactor", 1.0), 1.7);
}

// A root element named setting instead of settings is refused as "File format not compatible.":
// the variables keep their values, uiScaleFactor stays at 1.0 rather than 2, and the input
// transform is reset to the empty, neutral one.
TEST_F (PluginModelSettings, ForeignOrBrokenFileKeepsTheVariablesAndResetsTheInputTransform)
{
    PluginModel model;
    model.setStringVariable ("lastMidiImportFolder", "kept");
    model.setInputTransformText ("6,0,0,0,0,0,0_");
    ASSERT_TRUE (LoadSave::getSettingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<setting inputTransform=\"6,0,0,0,0,0,0_\" "
        "lastMidiImportFolder=\"other\" uiScaleFactor=\"2\"/>\r\n"));

    model.getLoadSave().readSettings();
    EXPECT_EQ (model.getLoadSave().getLastError(), "File format not compatible.");
    EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", ""), "kept");
    EXPECT_EQ (model.getInputTransformText(), "");
    EXPECT_EQ (model.getInputTransformer()->getText(), "");
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 1.0), 1.0);

    // A file that cannot be read at all (or none: writing no bytes removes it) sets no variable,
    // and the input transform is the neutral one it starts from.
    for (const std::string broken : { "", "<settings", "\xff\xfe\x00 garbage",
                                      "<settings inputTransform=\"6,0,0,0,0,0,0_\" lastMidiImportFolder=\"other\"" })
    {
        // The transform is set again each pass so that finding it empty afterwards shows this read
        // reset it.
        model.setInputTransformText ("6,0,0,0,0,0,0_");
        ASSERT_TRUE (LoadSave::getSettingsFile().replaceWithData (broken.data(), broken.size()));
        model.getLoadSave().readSettings();
        EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", ""), "kept");
        EXPECT_EQ (model.getInputTransformText(), "") << broken;
        EXPECT_EQ (model.getInputTransformer()->getText(), "") << broken;
    }
}

// The transformer takes the text stored in the file at construction, takes a text another instance
// writes through the broadcast, and keeps it across a direct generation and a background one.
TEST_F (PluginModelSettings, TheStoredInputTransformIsTheInstancesTransformer)
{
    const juce::String sixth ("6,0,0,0,0,0,0_"), third ("3,0,0,0,0,0,0_");
    ASSERT_TRUE (LoadSave::getSettingsFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (LoadSave::getSettingsFile().replaceWithText ("<settings inputTransform=\"" + sixth + "\"/>"));

    // Built after the file was written: the transformer reads it.
    PluginModel model;
    EXPECT_EQ (model.getInputTransformer()->getText(), sixth);

    // Another instance stores a new one: every instance takes it.
    {
        PluginModel other;
        other.setInputTransformText (third);
        ASSERT_TRUE (other.getLoadSave().writeSettings());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return model.getInputTransformer()->getText() == third; }));
        EXPECT_EQ (other.getInputTransformer()->getText(), third);
    }

    // A generation renders with the transformer neutral and leaves the instance's own on it.
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    ASSERT_GT (generator.getNumPatches(), 0);
    auto* patch = generator.getPatches()[0];
    generator.generatePatch (*patch, generator.getChordProgressionModel().getCurrentSequence(),
                             generator.getChordProgressionModel().getCurrentNotes());
    EXPECT_TRUE (patch->isGenerated());
    EXPECT_EQ (model.getInputTransformer()->getText(), third);
    generator.resetGeneratedState();
    patch->setShowing (true);
    generator.startGeneration (true, true, false, {});
    // Background generation is given up to 30 seconds, then must have run at least one pass and
    // stopped before the transformer is checked.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return generator.getNumPassesRun() > 0 && ! generator.isGenerationRunning(); }, 30000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return model.getInputTransformer()->getText() == third; }));

    // Without the file the transform is the neutral one.
    ASSERT_TRUE (LoadSave::getSettingsFile().deleteFile());
    model.getLoadSave().readSettings();
    EXPECT_EQ (model.getInputTransformText(), "");
    EXPECT_EQ (model.getInputTransformer()->getText(), "");
}

// stored is the uiScaleFactor attribute text written to the file; expected is the value read back
// when 1.25 was set before the read.
struct ScaleCase
{
    const char* stored;
    double expected;
};

class SettingsScaleFactor : public PluginModelSettings, public testing::WithParamInterface<ScaleCase>
{
};

// Numbers are clamped to the range 0.5 to 2.0, so "3" gives 2.0 and "0.25" and "-1" give 0.5; text
// that is not a plain finite number, such as "", "nan", "inf", "1e999" or "1.5x", leaves 1.25 in
// place. __SLASH__ in the stored folder is read back as /.
TEST_P (SettingsScaleFactor, ClampsNumbersAndKeepsTheValueForAnythingElse)
{
    PluginModel model;
    model.setDoubleVariable ("uiScaleFactor", 1.25);
    ASSERT_TRUE (LoadSave::getSettingsFile().replaceWithText (juce::String ("<settings uiScaleFactor=\"") + GetParam().stored
                                                              + "\" lastMidiImportFolder=\"a__SLASH__b\"/>"));
    model.getLoadSave().readSettings();
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 0.0), GetParam().expected);
    EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", ""), "a/b");
    EXPECT_EQ (model.getInputTransformText(), "") << "a settings file without it resets the input transform";
}

// Test names are case0 to case10, following the order of the values.
INSTANTIATE_TEST_SUITE_P (Values, SettingsScaleFactor,
                          testing::Values (ScaleCase{ "1.5", 1.5 }, ScaleCase{ "3", 2.0 }, ScaleCase{ "0.25", 0.5 },
                                           ScaleCase{ "2.0", 2.0 }, ScaleCase{ "abc", 1.25 }, ScaleCase{ "", 1.25 },
                                           ScaleCase{ "nan", 1.25 }, ScaleCase{ "inf", 1.25 }, ScaleCase{ "1e999", 1.25 },
                                           ScaleCase{ "1.5x", 1.25 }, ScaleCase{ "-1", 0.5 }),
                          [] (const testing::TestParamInfo<ScaleCase>& info) { return "case" + std::to_string (info.index); });
} // namespace

// refreshFactoryContentAndPackages acts only on its first call for a model: after the marker is
// deleted, the second call installs nothing and the marker stays absent.
TEST_F (PluginModelSettings, FactoryCheckOfTheEditorRunsOncePerModel)
{
    PluginModel model;
    const auto marker = getSettingsFolder().getChildFile ("1.0.0");
    ASSERT_TRUE (marker.existsAsFile());
    model.refreshFactoryContentAndPackages(); // installed already: no window
    ASSERT_TRUE (marker.deleteFile());
    model.refreshFactoryContentAndPackages(); // second call does nothing, even with content missing
    EXPECT_FALSE (marker.exists());
}
