/*
 * Checks the ring of buffers that sits between a source and a consumer. In managed rings
 * UpdateStreaming has to be called again and again to keep reads from the stream going, while
 * GetData hands out what has arrived. The last test instead pushes data in by hand under stream
 * IDs. Bytes taken out are compared with the fixture's data at the same position.
 */
#include "Engine/Streaming/STStreamRingBuffer.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "Engine/Streaming/StreamingFixture.h"

namespace {

class RingBuffer : public Streaming {
protected:
    /// Takes a range out of a managed ring in odd pieces, as a movie decoder would.
    [[nodiscard]] bool Consume(STStreamRingBuffer& ring, u64 uiPos, u64 uiEnd) const
    {
        u8 piece[7001];
        // GetData may give less than was asked, even nothing, so the position moves on by what
        // came. 50,000 is no multiple of 7001, so pieces run across buffer ends. The limit on
        // tries turns a stalled ring into a failure instead of a hang.
        for (int iTries = 0; uiPos < uiEnd && iTries < 10'000; ++iTries) {
            ring.UpdateStreaming();
            const u32 uiWanted = static_cast<u32>(std::min<u64>(sizeof(piece), uiEnd - uiPos));
            const u32 uiCount = ring.GetData(uiPos, uiWanted, piece);
            if (!Matches({piece, uiCount}, uiPos))
                return false;
            uiPos += uiCount;
            OSSleepTicks(OSMicrosecondsToTicks(50));
        }
        return uiPos == uiEnd;
    }

    STIOStream mStream{STIOStream::kPriority_Uninterruptible, 1};
};

TEST_F(RingBuffer, LoopsOverARangeWithMoreBuffersThanOneTaskTakes)
{
    for (const char* pszPath : {kPlain, kPacked}) {
        ASSERT_TRUE(mStream.OpenStream(pszPath, BUStream::kR, true));
        STStreamRingBuffer ring(&mStream, true, 7, 50'000, kMemoryHeap_Custom, 32, 1000, 620'000,
                                false);
        // The range of 619,000 bytes is larger than the 350,000 of all buffers, so they are
        // refilled within a lap, and each new lap starts at 1000 again.
        for (int iLap = 0; iLap < 3; ++iLap)
            EXPECT_TRUE(Consume(ring, 1000, 620'000)) << pszPath << " " << iLap;
        EXPECT_FALSE(ring.EndOfFileReached());
    }
}

TEST_F(RingBuffer, KeepsTheHeaderWhenItGrowsToPlayTheRest)
{
    ASSERT_TRUE(mStream.OpenStream(kPlain, BUStream::kR, true));
    STStreamRingBuffer ring(&mStream, false, 5, 32'768, kMemoryHeap_Custom, 32, 0, ~u64{0}, true);
    EXPECT_TRUE(Consume(ring, 0, 100));
    // Only the header's buffer is wanted so far, so the ring counts as filled although byte 32,768
    // is not there. Playing then goes on from byte 100, inside that buffer, which must therefore
    // survive the change.
    EXPECT_TRUE(ring.IsAllBuffersFilled());
    EXPECT_FALSE(ring.IsDataReadyFor(32'768, 1));

    ring.UpdateBufferingStatus(false, 65'536);
    EXPECT_TRUE(Consume(ring, 100, mData.size()));
    EXPECT_TRUE(ring.EndOfFileReached());
}

TEST_F(RingBuffer, LeavesNoReadBehindToFillItsFreedBuffers)
{
    for (const char* pszPath : {kPlain, kPacked}) {
        ASSERT_TRUE(mStream.OpenStream(pszPath, BUStream::kR, true));
        for (s64 iMicroseconds = 50; iMicroseconds < 1500; iMicroseconds += 200) {
            {
                STStreamRingBuffer ring(&mStream, false, 5, 0x20000, kMemoryHeap_Custom, 32, 0,
                                        ~u64{0}, false);
                ring.UpdateStreaming();
                OSSleepTicks(OSMicrosecondsToTicks(iMicroseconds));
            }
            // Asks the same heap for as much as the ring has just freed. A read still on its way
            // into the old buffers would show here as bytes other than 0.
            const BUHeapArray<u8> successor(5 * 0x20000, kMemoryHeap_Custom);
            Settle();
            EXPECT_EQ(std::ranges::count(successor, 0), successor.GetCount());
        }
    }
}

TEST_F(RingBuffer, ReportsAFailedReadInsteadOfItsBuffers)
{
    ASSERT_TRUE(mStream.OpenStream(kPlain, BUStream::kR, true));
    STStreamRingBuffer ring(&mStream, false, 2, 50'000, kMemoryHeap_Custom, 32, 0, ~u64{0}, false);
    DVDFailRead(1);
    ring.UpdateStreaming();
    Settle();
    // The first update starts the read that fails; this one takes notice of it.
    ring.UpdateStreaming();
    EXPECT_TRUE(ring.muiFlags & ring.kFlag_StreamFailed);
    EXPECT_FALSE(ring.IsDataReadyFor(0, 1));
}

TEST_F(RingBuffer, KeepsPushedStreamsApartAndRefusesWhenFull)
{
    BUMemStream source(mData);
    STStreamRingBuffer ring(3, 100, kMemoryHeap_Custom, 16, 0);
    // A push takes at most one buffer, 100 of the 150 bytes offered. Two complete stream 7's total
    // of 200, and stream 8 starts at source byte 200.
    const auto push = [&](u32 uiID) { return ring.PushDataReady(source, 150, 0, 0.0f, uiID, 200); };
    EXPECT_TRUE(push(7) && push(7));
    EXPECT_TRUE(ring.EndOfFileReached());
    EXPECT_TRUE(push(8));
    EXPECT_FALSE(ring.EndOfFileReached());
    EXPECT_FALSE(push(8));
    EXPECT_EQ(source.GetPos(), 300u);

    u8 out[100];
    EXPECT_EQ(ring.GetData(0, 60, out, 7), 60u);
    // Buffer 0 still holds 40 unread bytes, so there is no room until the next GetData has emptied
    // it.
    EXPECT_FALSE(push(8));
    EXPECT_EQ(ring.GetData(60, 60, out + 60, 7), 40u);
    EXPECT_TRUE(Matches(out, 0));
    EXPECT_TRUE(push(8));

    ring.CancelStreamingByCRC(7);
    EXPECT_EQ(ring.GetData(100, 100, out, 7), 0u);
    EXPECT_EQ(ring.GetData(0, 100, out, 8), 100u);
    EXPECT_TRUE(Matches(out, 200));
    EXPECT_TRUE(ring.IsDataReadyFor(100, 100, 8));
    ring.ClearAll();
    EXPECT_FALSE(ring.IsDataReadyFor(100, 100, 8));
}

} // namespace
