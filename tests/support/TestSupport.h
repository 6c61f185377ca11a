#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <ostream>
#include <set>

/** The temporary home folder of this test process (HOME points at it). */
struct TestHome
{
    static void installForProcess();
    static juce::File folder();
    /** Removes a file or folder of this home (a SoundFont, a folder of them, the product's
        documents folder) once the SoundFont loads queued so far have ended: an instance or a
        source that went does not wait for the load it asked for, and one still reading from
        there would fail, with FluidSynth's errors printed, once it is gone. True when it is gone. */
    static bool remove (const juce::File& fileOrFolder);
    /** Without DISPLAY the framework falls back to ":0.0", which may be somebody else's X server
        (or a window test's, going away mid-test): headless processes then name no display at all. */
    static void keepOffOtherDisplays();
};

/** A MIDI file of one track at 96 ticks a quarter; each note is {note, start tick, end tick}. */
struct TestNote
{
    int note;
    int start;
    int end;
    int channel = 1;
    int velocity = 100;
};
juce::MidiFile makeMidiFile (const std::vector<TestNote>& notes);

/** Runs make while the settings folder is a plain file, so that nothing can be written below it
    (also as root); the folder, without its write marker, is back afterwards. False when the
    folder could not be swapped. An instance made there finds no marker and installs the factory
    content again, over the SoundFont a load queued earlier may be reading: make runs once the
    queued loads have ended. */
bool whileSettingsFolderIsUnwritable (const std::function<void()>& make);

/** The pitches of the notes that sound at the tick (paired notes only). */
std::set<int> soundingAt (const juce::MidiMessageSequence& notes, double tick);

/** Pumps the message loop until the condition holds or the time-out passes. The time-out is
    generous: it bounds a wait for work that a loaded machine may finish late, and costs nothing
    when the condition comes in time. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 30000);

/** Delivers every message posted to the message thread so far (a button's triggerClick, an
    asynchronous call, an action message): the queue is served in order, so a marker posted now
    runs after all of them. A second round lets what those messages posted in turn arrive too. */
void deliverPostedMessages();

namespace juce
{
class Image;
}
/** How many pixels of two pictures differ; every pixel when their sizes differ. */
int differingPixels (const juce::Image& a, const juce::Image& b);

/** An array of the given numbers, for comparisons with the framework's int arrays. */
inline juce::Array<int> ints (std::initializer_list<int> values)
{
    return juce::Array<int> (values);
}

#ifdef CORVALIS_SOURCE_DIR
/** The project's source tree, for tests that read its committed resources. */
inline const juce::File sourceTree{ CORVALIS_SOURCE_DIR };
#endif

// Readable failure output for the framework's types.
namespace juce
{
inline void PrintTo (const String& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo (const StringArray& texts, std::ostream* os)
{
    *os << "{ \"" << texts.joinIntoString ("\", \"").toStdString() << "\" }";
}

inline void PrintTo (const MemoryBlock& bytes, std::ostream* os)
{
    *os << bytes.getSize() << " bytes, starting "
        << String::toHexString (bytes.getData(), static_cast<int> (jmin<size_t> (bytes.getSize(), 12))).toStdString();
}

inline void PrintTo (const Array<int>& values, std::ostream* os)
{
    *os << "{";
    for (int i = 0; i < values.size(); ++i)
        *os << (i > 0 ? ", " : " ") << values[i];
    *os << " }";
}
} // namespace juce
