#include "DisplayWindowReader.h"
#include "EditorSnapshot.h"
#include "HostSession.h"
#include "HostWindowSession.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty() || args.contains ("--help"))
    {
        std::cout << HostOptions::usage();
        return args.isEmpty() ? 2 : 0;
    }

    juce::String error;
    auto options = HostOptions::parse (args, error);
    if (! options)
    {
        std::cerr << "corvalis-host: " << error << "\n" << HostOptions::usage();
        return 2;
    }

    // As DAWs do: an X error (the plug-in's or the host's) is no reason to end the process.
    DisplayWindowReader::reportErrorsInsteadOfExiting();
    const juce::ScopedJuceInitialiser_GUI juce;
    if (! options->gui)
    {
        // --snapshot reads the editor from the display after the run: without one, the run does
        // not start.
        const auto snapshotFile = options->snapshot;
        const auto noSnapshot = snapshotFile.isEmpty() ? juce::String() : EditorSnapshot::whyUnavailable();
        if (noSnapshot.isNotEmpty())
        {
            std::cerr << "corvalis-host: " << noSnapshot << std::endl;
            return 1;
        }
        HostSession session (std::move (*options));
        const auto result = session.run();
        if (result != 0 || snapshotFile.isEmpty())
            return result;

        // The message thread is this one: it runs the framework's dispatch loop until the snapshot ends.
        EditorSnapshot snapshot (session.getPlugin(), juce::File::getCurrentWorkingDirectory().getChildFile (snapshotFile));
        juce::String snapshotError;
        if (snapshot.start (snapshotError))
        {
            juce::MessageManager::getInstance()->runDispatchLoop();
            if (snapshot.finish (snapshotError))
                return 0;
        }
        std::cerr << "corvalis-host: " << snapshotError << std::endl;
        return 1;
    }

    // The message thread is this one: it runs the framework's dispatch loop until the session ends.
    HostWindowSession session (std::move (*options));
    if (! session.start())
        return 1;
    juce::MessageManager::getInstance()->runDispatchLoop();
    return session.finish();
}
