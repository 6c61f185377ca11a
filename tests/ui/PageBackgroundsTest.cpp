// The generator pages' backgrounds, shared by the editors of the process and decoded ahead on a
// worker: what a paint gets is the picture a direct decode gives, whether the worker or the
// painting thread decoded it.
#include "ui/PageBackgrounds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The picture a paint gets is the embedded picture, pixel for pixel. */
void expectSameBackground (const juce::Image& drawn, int pageIndex)
{
    const auto direct = PageBackgrounds::decode (pageIndex);
    ASSERT_TRUE (direct.isValid()) << pageIndex;
    ASSERT_TRUE (drawn.isValid()) << pageIndex;
    EXPECT_EQ (drawn.getFormat(), direct.getFormat()) << pageIndex;
    EXPECT_EQ (differingPixels (drawn, direct), 0) << pageIndex;
}

TEST (PageBackgrounds, RequestedThenDrawnIsTheDirectDecode)
{
    for (const bool waitForWorker : { true, false })
    {
        for (int pageIndex = 0; pageIndex < PageBackgrounds::numPages; ++pageIndex)
        {
            const auto backgrounds = PageBackgrounds::hold();
            backgrounds->request (pageIndex);
            if (waitForWorker)
            {
                ASSERT_TRUE (pumpMessagesUntil ([&] { return backgrounds->findDecoded (pageIndex).isValid(); }, 20000));
            }
            const auto drawn = backgrounds->get (pageIndex);
            expectSameBackground (drawn, pageIndex);
            // Later paints get the same picture, not another decode.
            EXPECT_EQ (backgrounds->get (pageIndex).getPixelData(), drawn.getPixelData()) << pageIndex;
        }
    }
}

TEST (PageBackgrounds, SharedByEveryHolderAndReleasedWithTheLast)
{
    auto first = PageBackgrounds::hold();
    auto second = PageBackgrounds::hold();
    EXPECT_EQ (first, second);
    first->request (2);
    const auto drawn = first->get (2);
    EXPECT_EQ (second->findDecoded (2).getPixelData(), drawn.getPixelData());

    first.reset();
    EXPECT_EQ (PageBackgrounds::hold(), second);
    const std::weak_ptr<PageBackgrounds> last = second;
    // Released while the worker may still be decoding: the worker is joined, nothing is left.
    second->request (0);
    second.reset();
    EXPECT_TRUE (last.expired());
    EXPECT_TRUE (PageBackgrounds::hold()->findDecoded (2).isNull());
}
} // namespace
