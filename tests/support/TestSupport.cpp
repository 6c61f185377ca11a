/*
 * Provides the helpers the tests share: a temporary home folder set up once per process, MIDI
 * fixtures and queries, message-loop pumping, a way to make the settings folder unwritable for a
 * while, and a pixel comparison. installForProcess has to run before anything reads HOME or the
 * configuration folder, and the folder it makes is deleted when the process exits.
 */
#include "support/TestSupport.h"

#include "base/UserFolders.h"
#include "core/SharedSoundFonts.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <memory>

namespace
{
// A function-local static, so that installForProcess, folder and the exit handler all share one
// value.
juce::File& homeFolder()
{
    static juce::File folder;
    return folder;
}
} // namespace

void TestHome::installForProcess()
{
    // The time and a random number in the name keep test processes that run at the same time from
    // sharing a home.
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("corvalis-test-home-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                  + juce::String::toHexString (juce::Random().nextInt()));
    dir.createDirectory();
    dir.getChildFile ("Documents").createDirectory();
    // Overwrites any existing HOME and XDG_CONFIG_HOME, so user folders resolved from them
    // afterwards lie inside the temporary home.
    setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    homeFolder() = dir;
    // A captureless lambda converts to the plain function pointer that atexit needs, so it reads
    // the static instead of capturing dir.
    std::atexit ([] { homeFolder().deleteRecursively(); });
}

juce::File TestHome::folder()
{
    return homeFolder();
}

bool TestHome::remove (const juce::File& fileOrFolder)
{
    SharedSoundFonts::waitForQueuedLoads();
    return fileOrFolder.deleteRecursively();
}

juce::MidiFile makeMidiFile (const std::vector<TestNote>& notes)
{
    juce::MidiMessageSequence track;
    for (const auto& n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8)n.velocity), n.start);
        track.addEvent (juce::MidiMessage::noteOff (n.channel, n.note), n.end);
    }
    // Links each note-on to its note-off so that noteOffObject is set, which soundingAt depends
    // on.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

void deliverPostedMessages()
{
    for (int round = 0; round < 2; ++round)
    {
        // The flag is shared with the posted lambda so that, if pumping times out, a later call of
        // the lambda still writes to live memory.
        auto arrived = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });
        pumpMessagesUntil ([arrived] { return *arrived; });
    }
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is checked before each round: one that already holds returns at once, and each
    // round runs the dispatch loop for at most 5 ms.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void TestHome::keepOffOtherDisplays()
{
    // The last argument 0 keeps a DISPLAY that is already set; without one, the name given here
    // matches no X server.
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":headless-test-process", 0);
}

bool whileSettingsFolderIsUnwritable (const std::function<void()>& make)
{
    const auto settings = getSettingsFolder();
    // Deleted so that the folder comes back without its write marker.
    settings.getChildFile ("testWrite").deleteFile();
    const auto moved = settings.getSiblingFile ("settings-moved");
    // If either the move or the replacement fails, make never runs.
    if (! settings.moveFileTo (moved) || ! settings.replaceWithText ("not a folder"))
        return false;
    SharedSoundFonts::waitForQueuedLoads();
    make();
    settings.deleteFile();
    // True only when the folder was moved back into place.
    return moved.moveFileTo (settings);
}

std::set<int> soundingAt (const juce::MidiMessageSequence& notes, double tick)
{
    std::set<int> pitches;
    // The interval is half-open: a note from tick 0 to 96 sounds at 0 and at 95.5 but not at 96.
    // Note-ons without a paired note-off are skipped.
    for (const auto* holder : notes)
        if (holder->message.isNoteOn() && holder->noteOffObject != nullptr && holder->message.getTimeStamp() <= tick
            && tick < holder->noteOffObject->message.getTimeStamp())
            pitches.insert (holder->message.getNoteNumber());
    return pitches;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // On a size mismatch every pixel of a counts: 10 by 10 against 10 by 12 gives 100.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return count;
}
