// Feeds arbitrary text to the pattern text, step token, extradata, transformer and scale readers: none may
// crash or hang, a pattern keeps 1 to 512 steps, and what is written reads back to the same text.
#include "harmony/ScaleModel.h"
#include "patterns/InputTransformer.h"
#include "patterns/PatternModel.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    PatternModel pattern (text, nullptr);
    check (pattern.getLength() >= 1 && pattern.getLength() <= PatternModel::maxSteps);
    check (pattern.getSteps().size() <= PatternModel::maxSteps);

    const auto written = pattern.toTextWhole();
    PatternModel reread (written, nullptr);
    check (reread.toTextWhole() == written);

    const int length = pattern.getLength();
    pattern.pasteTextAt (static_cast<int> (size % 7) - 3, text, false);
    check (pattern.getLength() == length);

    StepData step (text, 0, nullptr, false);
    StepData again (step.toText(), 0, nullptr, false);
    check (again.toText() == step.toText());

    InputTransformer transformer;
    transformer.setFromText (text);
    InputTransformer copy;
    copy.setFromText (transformer.getText());
    check (copy.getText() == transformer.getText());
    for (int i = 0; i < InputTransformer::numSlots; ++i)
        check (copy.getSlotValue (i) == transformer.getSlotValue (i));

    ScaleModel scale;
    scale.setNoteJumpsFromText (text);
    check (! scale.getNoteJumps().isEmpty());
    scale.setFromDisplayName (text);
    check (juce::isPositiveAndBelow (scale.getScaleNumber(), ScaleModel::numScales));
    scale.degreeToPitch (static_cast<int> (size) - 100);

    // Delivers the messages of the models above, so that they do not pile up over the run.
    static int runs = 0;
    if (++runs % 256 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return 0;
}
