#pragma once

#include "base/WindowBoundsKeeper.h"
#include "storage/PackageImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    A package import on a thread of its own, so that the message thread never waits for it: behind
    the progress window "Corvalis: Importing package..." with a cancel button, centred on the
    component given (the editor) and kept there, or quietly where no display can show a window.
    onDone gets the result on the message thread once the import has ended; a cancelled import
    has taken back everything it wrote. A job deleted before that cancels its import and waits
    for it; onDone is not called then.
*/
class PackageImportJob
{
public:
    using Done = std::function<void (const PackageImportResult&)>;

    virtual ~PackageImportJob() = default;
    virtual bool isRunning() const = 0;

    static std::unique_ptr<PackageImportJob> start (const juce::File& zipFile, const juce::File& presetsFolder,
                                                    const PackageImportLimits& limits, juce::Component* centreAround,
                                                    Done onDone);

    static constexpr const char* windowTitle = "Corvalis: Importing package...";
};
