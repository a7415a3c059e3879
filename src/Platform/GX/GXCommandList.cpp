/*
 * Reads big-endian graphics commands one after another and sorts what they hold into the list's
 * vectors. Parse empties these and starts a Parser, which walks the bytes with a single offset;
 * each handler checks that its operands are there before it takes them, and returns null or the
 * message that ends the run. A primitive's vertices are numbered, joined into triangles or lines,
 * and added to a draw command. Vertices are only located here, so their offsets mean something
 * only together with the same bytes.
 */
#include "Platform/GX/GXCommandList.h"

#include "Platform/BigEndian.h"
#include "Platform/GX/GXState.h"

#include <initializer_list>

namespace {

// Works as a mask only while GX_MAX_VTXFMT is a power of two. The low bits of a drawing opcode
// give the vertex format, the rest the primitive.
constexpr u8 kFormatMask = GX_MAX_VTXFMT - 1;
constexpr const char* kCutShort = "a command is cut short";

/// For each hash of a vertex's bytes, the vertex that last had it. An entry is only a guess, which
/// is checked before use, so the table is never cleared.
constexpr u32 kGuessBits = 14;
// Shared by all lists without a lock, so an entry may stem from another list, and two parses must
// not run at once.
std::array<u32, 1 << kGuessBits> sVertexGuesses;

u32& GuessFor(const u8* pVertex, u32 uiSize)
{
    constexpr u32 kGoldenRatio = 0x9E3779B1;
    u32 uiHash = 0;
    for (u32 i = 0; i < uiSize; ++i)
        uiHash = uiHash * 257 + pVertex[i];
    // The top 14 bits of the product, left by a shift of 18, pick one of 16384 entries. The
    // reference lets the caller replace a guess that fails.
    return sVertexGuesses[uiHash * kGoldenRatio >> (32 - kGuessBits)];
}

} // namespace

class GXCommandList::Parser {
public:
    // The layout is held by reference and must not change during the run, since the vertex size
    // worked out from it is kept between primitives.
    Parser(GXCommandList& list, GXBytes bytes, const GXVertexLayout& layout, bool bMayCall)
        : mList(list), mBytes(bytes), mLayout(layout), mbMayCall(bMayCall)
    {
    }

    const char* Run()
    {
        const char* pszFault = nullptr;
        while (!pszFault && Has(1))
            pszFault = ParseCommand(Take<u8>());
        return pszFault;
    }

private:
    // The subtraction cannot wrap, because the offset moves only over bytes that were checked for
    // first.
    [[nodiscard]] bool Has(size_t uiSize) const { return mBytes.size() - muiOffset >= uiSize; }

    template <class T>
    T Take()
    {
        muiOffset += sizeof(T);
        return LoadBigEndian<T>(&mBytes[muiOffset - sizeof(T)]);
    }

    const char* ParseCommand(u8 uiOpcode)
    {
        switch (uiOpcode) {
        case GX_NOP: return nullptr;
        case GX_LOAD_BP_REG: return ParseCombiner();
        case GX_LOAD_XF_REG: return ParseAmbient();
        case GX_CALL_DL: return ParseCall();
        }

        switch (const auto primitive = GXPrimitive(uiOpcode & ~kFormatMask)) {
        case GX_QUADS:
        case GX_TRIANGLES:
        case GX_TRIANGLESTRIP:
        case GX_LINESTRIP: return ParsePrimitive(primitive, uiOpcode & kFormatMask);
        }
        return "a command is unknown";
    }

    const char* ParseCombiner()
    {
        if (!Has(sizeof(u32)))
            return kCutShort;
        const u32 uiWord = Take<u32>();
        // Unsigned, so a register below the first wraps to a huge number and fails the same test
        // as one past the last.
        if ((uiWord >> 24) - GXColorCombiner::kFirstRegister >= 2 * GX_MAX_TEVSTAGE)
            return "a command loads a register that is not the combiner's";
        mList.mCommands.push_back({GXCommand::kCombiner, uiWord});
        return nullptr;
    }

    const char* ParseAmbient()
    {
        if (!Has(2 * sizeof(u16)))
            return kCutShort;
        // The count is stored less one: a field of 1 announces two colours.
        const u32 uiCount = Take<u16>() + 1;
        const u32 uiChannel = u16(Take<u16>() - GX_XF_AMBIENT0);
        if (uiChannel + uiCount > kGXChannelCount)
            return "a command loads a register that is not an ambient colour";
        if (!Has(uiCount * sizeof(u32)))
            return kCutShort;
        for (u32 i = 0; i < uiCount; ++i)
            mList.mCommands.push_back({GXCommand::kAmbient, uiChannel + i, Take<u32>()});
        return nullptr;
    }

    const char* ParseCall()
    {
        if (!mbMayCall)
            return "a display list calls another";
        if (!Has(2 * sizeof(u32)))
            return kCutShort;
        // A braced list is evaluated from left to right, so the address is taken before the size.
        mList.mCommands.push_back({GXCommand::kCall, Take<u32>(), Take<u32>()});
        return nullptr;
    }

    const char* ParsePrimitive(GXPrimitive primitive, u32 uiFormat)
    {
        if (!Has(sizeof(u16)))
            return kCutShort;
        const u32 uiCount = Take<u16>();
        // A new run starts only when the format changes; otherwise the size from the previous
        // primitive still holds.
        if (mList.mRuns.empty() || mList.mRuns.back().uiFormat != uiFormat) {
            muiVertexSize = mLayout.VertexSize(uiFormat);
            if (muiVertexSize == 0)
                return "a primitive's vertices have no position or no format";
            mList.mRuns.push_back({uiFormat, u32(mList.mVertexOffsets.size())});
        }
        // Checked once for all the vertices, so TakeVertex need not check. The product is made in
        // size_t.
        if (!Has(size_t(uiCount) * muiVertexSize))
            return "a primitive has fewer vertices than it says";

        const u32 uiFirstIndex = mList.mIndices.size();
        Assemble(primitive, uiCount);
        AddDraw(primitive == GX_LINESTRIP ? GXCommand::kLines : GXCommand::kTriangles,
                uiFirstIndex);
        return nullptr;
    }

    void Assemble(GXPrimitive primitive, u32 uiCount)
    {
        u32 a = 0, b = 0, c = 0, d = 0; // The last four vertices; d is the newest.
        // Every vertex is taken, even those left over from an incomplete shape, so that the offset
        // ends at the next command. Quad vertices 0 to 3 give triangles (0, 1, 2) and (0, 2, 3); a
        // fifth alone adds none.
        for (u32 i = 0; i < uiCount; ++i) {
            a = b, b = c, c = d, d = TakeVertex();
            if (primitive == GX_QUADS && i % 4 == 3) {
                AddTriangle(a, b, c);
                AddTriangle(a, c, d);
            } else if (primitive == GX_TRIANGLES && i % 3 == 2) {
                AddTriangle(b, c, d);
            } else if (primitive == GX_TRIANGLESTRIP && i >= 2) {
                // Every other triangle swaps two corners to keep the winding: vertices 0 to 3 give
                // (0, 1, 2) and (2, 1, 3).
                i % 2 == 0 ? AddTriangle(b, c, d) : AddTriangle(c, b, d);
            } else if (primitive == GX_LINESTRIP && i >= 1) {
                mList.mIndices.insert(mList.mIndices.end(), {c, d});
            }
        }
    }

    /// Vertices with the same indices become one, so that they are decoded and lit once.
    u32 TakeVertex()
    {
        std::vector<u32>& offsets = mList.mVertexOffsets;
        const u32 uiOffset = muiOffset;
        muiOffset += muiVertexSize;

        if (mLayout.IsIndexed(kSlot_Position)) {
            u32& uiGuess = GuessFor(&mBytes[uiOffset], muiVertexSize);
            // A guess must lie in the current run, since equal bytes in another format mean
            // another vertex, and must exist in this list before its bytes are compared.
            if (uiGuess >= mList.mRuns.back().uiFirstVertex && uiGuess < offsets.size() &&
                std::memcmp(&mBytes[offsets[uiGuess]], &mBytes[uiOffset], muiVertexSize) == 0)
                return uiGuess;
            // The number that the push below gives this vertex.
            uiGuess = offsets.size();
        }
        offsets.push_back(uiOffset);
        return offsets.size() - 1;
    }

    // Compares vertex numbers, not positions, so it finds only corners that TakeVertex has made
    // one.
    void AddTriangle(u32 a, u32 b, u32 c)
    {
        // Strips are joined by triangles without area.
        if (a != b && b != c && a != c)
            mList.mIndices.insert(mList.mIndices.end(), {a, b, c});
    }

    void AddDraw(GXCommand::Kind_e eKind, u32 uiFirstIndex)
    {
        const u32 uiIndexCount = mList.mIndices.size() - uiFirstIndex;
        // The last command's indices end where the new ones begin, so raising its count is enough:
        // a quad's 6 and a triangle's 3 become one draw of 9. A combiner or ambient command in
        // between prevents this, which keeps each draw after the state it needs.
        if (!mList.mCommands.empty() && mList.mCommands.back().eKind == eKind)
            mList.mCommands.back().uiSecond += uiIndexCount;
        else if (uiIndexCount != 0)
            mList.mCommands.push_back({eKind, uiFirstIndex, uiIndexCount});
    }

    GXCommandList& mList;
    GXBytes mBytes;
    const GXVertexLayout& mLayout;
    bool mbMayCall;
    size_t muiOffset = 0;
    u32 muiVertexSize = 0;
};

const char* GXCommandList::Parse(GXBytes bytes, const GXVertexLayout& layout, bool bMayCall)
{
    mCommands.clear();
    mIndices.clear();
    mVertexOffsets.clear();
    mRuns.clear();
    return Parser(*this, bytes, layout, bMayCall).Run();
}
