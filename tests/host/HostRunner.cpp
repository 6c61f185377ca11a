#include "host/HostRunner.h"

#include "base/UserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// What FluidSynth puts before each line it logs on its own.
const char* const fluidSynthLinePrefix = "fluidsynth: ";
} // namespace

std::vector<std::string> HostRunner::pluginPaths()
{
    std::vector<std::string> paths{ CORVALIS_VST3_PATH };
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
    // A test that stopped early leaves no host running.
    if (process != nullptr)
        process->kill();
    folder.deleteRecursively();
}

int HostRunner::run (const juce::StringArray& options)
{
    return start (options) ? finish() : -1;
}

bool HostRunner::start (const juce::StringArray& options)
{
    const auto eventsFile = file ("events.txt");
    eventsFile.deleteFile();

    juce::StringArray command{ CORVALIS_HOST_PATH, "--plugin", plugin, "--events-out", eventsFile.getFullPathName() };
    command.addArray (options);
    if (ownDisplay)
        command.insert (0, CORVALIS_WITH_DISPLAY_PATH);
    for (int i = wrapper.size(); --i >= 0;)
        command.insert (0, wrapper[i]);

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
    process = std::make_unique<juce::ChildProcess>();
    const auto started = process->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    previous.setAsCurrentWorkingDirectory();
    if (! started)
        process.reset();
    return started;
}

int HostRunner::finish (int timeoutMs)
{
    if (process == nullptr)
        return -1;

    // Reading returns when the process closes its output, at its end.
    processOutput = process->readAllProcessOutput();
    const auto ended = process->waitForProcessToFinish (timeoutMs);
    const auto exitCode = ended ? static_cast<int> (process->getExitCode()) : -1;
    if (! ended)
        process->kill();
    process.reset();

    // A framework assertion in the host or the plug-in fails the test: a Debug build logs each
    // one and goes on; other builds log none.
    for (const auto& line : juce::StringArray::fromLines (processOutput))
        if (line.contains ("JUCE Assertion failure")
            && std::none_of (allowedAssertions.begin(), allowedAssertions.end(),
                             [&line] (const juce::String& place) { return line.endsWith (" " + place); }))
            ADD_FAILURE() << "corvalis-host on " << plugin << ": " << line;
    // So does a line FluidSynth printed, unless it belongs to its report on a SoundFont the test
    // meant to be broken: the lines of one failed load end with the one that names the file.
    juce::StringArray report, unexplained;
    for (const auto& line : fluidSynthLines())
    {
        report.add (line);
        const auto meant = std::any_of (allowedFluidSynthFiles.begin(), allowedFluidSynthFiles.end(),
                                        [&line] (const juce::String& name) { return line.contains (name); });
        if (meant || line.containsIgnoreCase (".sf2") || line.containsIgnoreCase (".sf3"))
        {
            if (! meant)
                unexplained.addArray (report);
            report.clear();
        }
    }
    unexplained.addArray (report);
    if (! unexplained.isEmpty())
        ADD_FAILURE() << "corvalis-host on " << plugin << " printed FluidSynth's lines:\n" << unexplained.joinIntoString ("\n");

    sent.clear();
    for (const auto& line : juce::StringArray::fromLines (file ("events.txt").loadFileAsString()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() < 2)
            continue;
        SentEvent e{ fields[0].getLargeIntValue(), {} };
        for (int i = 1; i < fields.size(); ++i)
            e.bytes.push_back (fields[i].getIntValue());
        sent.push_back (e);
    }
    return exitCode;
}

juce::StringArray HostRunner::fluidSynthLines() const
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (processOutput))
        if (line.contains (fluidSynthLinePrefix))
            lines.add (line);
    return lines;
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

std::optional<HostWindowInfo> HostRunner::readWindowInfo (const juce::String& name) const
{
    HostWindowInfo info;
    bool haveEditor = false;
    for (const auto& line : juce::StringArray::fromLines (file (name).loadFileAsString()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() == 2 && fields[0] == "window")
            info.window = static_cast<unsigned long> (fields[1].getLargeIntValue());
        else if (fields.size() == 5 && fields[0] == "editor")
        {
            info.editor = { fields[1].getIntValue(), fields[2].getIntValue(), fields[3].getIntValue(), fields[4].getIntValue() };
            haveEditor = true;
        }
    }
    if (info.window == 0 || ! haveEditor)
        return std::nullopt;
    return info;
}
