#include "host/HostRunner.h"

#include "core/UserFolders.h"

std::vector<std::string> HostRunner::pluginPaths()
{
    std::vector<std::string> paths { CORVALIS_VST3_PATH };
#ifdef CORVALIS_VST2_PATH
    paths.push_back (CORVALIS_VST2_PATH);
#endif
    return paths;
}

HostRunner::HostRunner (const juce::String& pluginPath)
    : plugin (pluginPath),
      folder (juce::File::createTempFile ("corvalis-host-run"))
{
    folder.createDirectory();
}

HostRunner::~HostRunner()
{
    folder.deleteRecursively();
}

int HostRunner::run (const juce::StringArray& options)
{
    const auto eventsFile = file ("events.txt");
    eventsFile.deleteFile();

    juce::StringArray command { CORVALIS_HOST_PATH, "--plugin", plugin, "--events-out", eventsFile.getFullPathName() };
    command.addArray (options);

    // The plug-in hears the host's developer hooks only in developer mode, which this test home
    // turns on exactly for the runs that use them.
    const auto developerFlag = getSettingsFolder().getChildFile ("devMode.txt");
    bool developerOptions = false;
    for (const auto* option : { "--loop", "--loop-notes", "--sound", "--sound-type" })
        developerOptions = developerOptions || options.contains (option);
    if (developerOptions)
        developerFlag.create();
    else
        developerFlag.deleteFile();

    // The host runs in the scratch folder so relative paths land there.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();
    juce::ChildProcess process;
    const auto started = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    previous.setAsCurrentWorkingDirectory();
    if (! started)
        return -1;

    processOutput = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    const auto exitCode = static_cast<int> (process.getExitCode());

    sent.clear();
    for (const auto& line : juce::StringArray::fromLines (eventsFile.loadFileAsString()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() < 2)
            continue;
        SentEvent e { fields[0].getLargeIntValue(), {} };
        for (int i = 1; i < fields.size(); ++i)
            e.bytes.push_back (fields[i].getIntValue());
        sent.push_back (e);
    }
    return exitCode;
}

std::vector<SentEvent> HostRunner::noteOns() const
{
    std::vector<SentEvent> result;
    for (const auto& e : sent)
        if (e.isNoteOn())
            result.push_back (e);
    return result;
}

bool HostRunner::writeGeneratorState (const juce::String& name, const juce::XmlElement& generator)
{
    return generator.writeTo (file (name));
}

std::unique_ptr<juce::XmlElement> HostRunner::readGeneratorState (const juce::String& name) const
{
    auto state = juce::parseXML (file (name));
    return state != nullptr && state->hasTagName ("Generator") ? std::move (state) : nullptr;
}
