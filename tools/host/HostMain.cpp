#include "DisplayWindowReader.h"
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
        return HostSession (std::move (*options)).run();

    // The message thread is this one: it runs the framework's dispatch loop until the session ends.
    HostWindowSession session (std::move (*options));
    if (! session.start())
        return 1;
    juce::MessageManager::getInstance()->runDispatchLoop();
    return session.finish();
}
