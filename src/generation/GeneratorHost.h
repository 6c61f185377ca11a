#pragma once

#include "patterns/PageHost.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class Component;
}
class LoadSave;
class PageModel;
class PreviewSound;

/**
    What the generator asks of the plug-in instance beyond what its pages need (PageHost): the
    load/save service, the preview sound, the instance's pages and the page engine that renders a
    patch, with its take. The plug-in model implements it.

    Threads: the page-engine members follow the engine's rules (a render may run on the generation
    thread; one render at a time); requestStop may be called from any thread.
*/
class GeneratorHost : public PageHost
{
public:
    /** The load/save service: page XML, container text, the settings file and the dialogs. */
    virtual LoadSave& getLoadSave() = 0;
    virtual PreviewSound& getPreviewSound() = 0;

    /** Sets the loading flag (pages, patterns and steps send nothing while it is set); returns
        the previous value. */
    virtual int setLoading (int shouldLoad) = 0;

    /** The open editor's content (as large as the editor, at the window's scale), which the
        export's progress window is centred on and scaled with; null while closed. */
    virtual juce::Component* getEditorComponent() const = 0;

    /** After a generation (message thread, no pass running): the instance's own input transform
        back on its transformer, which the generation set as it needed. */
    virtual void restoreInputTransform() {}

    // Pages ------------------------------------------------------------------------------------

    virtual int getNumPages() const = 0;
    /** The page of an index 0 … getNumPages() - 1; null outside. */
    virtual PageModel* getPage (int index) const = 0;
    virtual PageModel* getCurrentPage() const = 0;
    /** Selects the page; false when the index names no page or nothing changed. */
    virtual bool setCurrentPage (int index, bool force) = 0;

    // Page engine ------------------------------------------------------------------------------

    /** Tempo of the render, then the samples per tick. */
    virtual void setTempo (double beatsPerMinute) = 0;
    /** The render follows the generator's tempo again. */
    virtual void updateTempo (bool detectJumps) = 0;
    virtual double getSamplesPerTick() const = 0;
    virtual void setOfflineRender (bool isOffline) = 0;
    /** Seeds the note engine's random draws. */
    virtual void setRandomSeed (juce::int64 seed) = 0;
    /** The metre of the renders that follow (4/4 until set): their takes keep whole bars of it
        and carry it. */
    virtual void setRenderMetre (int numerator, int denominator) = 0;
    /** Renders numSamples samples of the current page against the chord notes of input into the
        take (and nowhere else); input is emptied. With reselectPage the current page is selected
        again first. */
    virtual void renderPageTake (int numSamples, juce::MidiBuffer& input, bool reselectPage) = 0;
    /** Ends a run: releases every player's notes, finalises the take, clears the caches. */
    virtual void resetPageEngine() = 0;

    /** Abandons the running render at its next tick (any thread); stays until cleared. */
    virtual void requestStop() = 0;
    virtual void clearStopRequest() = 0;
    virtual bool isStopRequested() const = 0;

    // The take: the notes a render records ---------------------------------------------------

    /** The name the take is exported under (slashes and backslashes become blanks). */
    virtual void setTakeName (const juce::String& name) = 0;
    /** Two pitch-wheel events at endTick - 1 and endTick, and the end of the take's tracks one
        tick later, so that the take lasts endTick + 1 ticks; after the render, before
        resetPageEngine finishes the take. */
    virtual void addTakeEndMarkers (int endTick) = 0;
    /** The last finished take, shared: nobody changes it again (null before the first). */
    virtual std::shared_ptr<const juce::MidiFile> getTake() const = 0;
};
