// A process of its own for the tests of the factory install across processes. It waits at a start
// barrier that the test opens for all such processes at once, then:
//   --first-start    makes the plug-in's processor, as a host does on a machine's first start, and
//                    lets the install it started end (another process may be installing); with
//                    --waiting FILE it makes that file when the install waits for another's;
//                    with --preview it then waits for the preview's SoundFont and says what it plays;
//                    it says its process id first, and what the window would say of a failed install
//                    ("window: ", its lines joined by " | "); with --second-instance it then makes
//                    a second processor as a host makes a second instance;
//   --reinstall N    N times removes the marker and installs the factory content again.
// The barrier: the probe makes its ready file, then opens the FIFO for reading, which returns for
// every probe when the test opens the FIFO's other end.
// usage: corvalis-install-probe --ready FILE --barrier FIFO [--waiting FILE]
//            (--first-start [--preview] [--second-instance] | --reinstall N)
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "core/SynthAudioSource.h"
#include "core/VersionManager.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace
{
bool passStartBarrier (const juce::File& ready, const juce::File& barrier)
{
    if (! ready.create())
        return false;
    // A signal may cut the wait short: it is taken up again.
    int fd = -1;
    do
        fd = ::open (barrier.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}

/** Serves the message loop until the manager's install has ended (it waits for another process's
    install from a timer on this thread). */
bool letInstallEnd (VersionManager& manager)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (manager.isExtractionRunning())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** "preview: " and the SoundFont's file name, or the sine with the reason of the failed load. */
juce::String describePreview (SynthAudioSource& preview)
{
    auto& soundFonts = preview.getSoundfontAudioSource();
    soundFonts.finishBackgroundLoad();
    if (preview.getSoundType() == SynthAudioSource::soundFontSound)
        return "preview: " + juce::File (soundFonts.getCurrentPath()).getFileName();
    return "preview: the sine voice; " + preview.getLastError();
}

/** "window: " and the text the window shows of a failed factory install; nothing when none failed. */
void reportInstallError (PluginModel& model)
{
    const auto& text = model.getFactoryInstallErrorText();
    if (text.isNotEmpty())
        std::printf ("window: %s\n", juce::StringArray::fromLines (text).joinIntoString (" | ").toRawUTF8());
}

int firstStart (const juce::String& waitingFile, bool reportPreview, bool secondInstance)
{
    // The process id the install's files are written under (1 in a PID namespace of its own);
    // said at once, as the test may kill the probe mid-install.
    std::printf ("pid %d\n", static_cast<int> (::getpid()));
    std::fflush (stdout);
    OmnivexAudioProcessor processor;
    auto& manager = processor.getPluginModel().getVersionManager();
    const bool waited = manager.isExtractionRunning();
    if (waited && juce::File::isAbsolutePath (waitingFile))
        juce::File (waitingFile).create();
    if (! letInstallEnd (manager))
        return 3;
    std::printf ("%s\n", waited ? "waited for another install" : "decided at once");
    reportInstallError (processor.getPluginModel());
    if (reportPreview)
        std::printf ("%s\n", describePreview (processor.getPluginModel().getSynthAudioSource()).toRawUTF8());
    if (secondInstance)
    {
        OmnivexAudioProcessor second;
        if (! letInstallEnd (second.getPluginModel().getVersionManager()))
            return 3;
        reportInstallError (second.getPluginModel());
    }
    return 0;
}

int reinstall (int times)
{
    for (int i = 0; i < times; ++i)
    {
        VersionManager manager (getProductFolder(), nullptr);
        manager.getVersionMarker().deleteFile();
        manager.extractFactoryContentIfNeeded (true);
        if (! letInstallEnd (manager))
            return 3;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto valueOf = [&args] (const char* option)
    {
        const auto index = args.indexOf (option);
        return index >= 0 ? args[index + 1] : juce::String();
    };
    const auto ready = valueOf ("--ready");
    const auto barrier = valueOf ("--barrier");
    if (! juce::File::isAbsolutePath (ready) || ! juce::File::isAbsolutePath (barrier))
    {
        std::fprintf (stderr,
                      "usage: corvalis-install-probe --ready FILE --barrier FIFO [--waiting FILE] (--first-start [--preview] "
                      "[--second-instance] | --reinstall N)\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    if (! passStartBarrier (juce::File (ready), juce::File (barrier)))
        return 4;
    if (args.contains ("--first-start"))
        return firstStart (valueOf ("--waiting"), args.contains ("--preview"), args.contains ("--second-instance"));
    if (args.contains ("--reinstall"))
        return reinstall (valueOf ("--reinstall").getIntValue());
    return 2;
}
