/*
 * Each PageHost hook reads or writes a public field. A test can therefore switch loading and
 * change reporting directly, read and set the change number, and count requests to release
 * triggered patterns, finish sequence players and reset the playback position. The pool and
 * transformer are plain members handed out by reference and pointer.
 */
#pragma once

#include "patterns/InputTransformer.h"
#include "patterns/PageHost.h"
#include "patterns/PatternPool.h"

/** A plug-in model as pages see it, with counters for the page engine's resets. */
class TestPageHost : public PageHost
{
public:
    PatternPool& getPatternPool() override { return pool; }
    bool isLoading() const override { return loading; }
    bool shouldReportChangeToHost() const override { return reportChanges; }
    int getInternalChangeNumber() const override { return changeNumber; }
    void setInternalChangeNumber (int number) override { changeNumber = number; }
    void releaseAllTriggeredPatterns() override { ++releases; }
    void finishSequencePlayers() override { ++finishes; }
    void resetPlaybackPosition() override { ++playbackResets; }
    InputTransformer* getInputTransformer() override { return &transformer; }

    PatternPool pool;
    InputTransformer transformer;
    bool loading = false;
    bool reportChanges = true;
    int changeNumber = 0;
    int releases = 0;
    int finishes = 0;
    int playbackResets = 0;
};
