#include "HostSession.h"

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

    const juce::ScopedJuceInitialiser_GUI juce;
    return HostSession (std::move (*options)).run();
}
