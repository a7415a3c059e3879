/*
 * Turns the big-endian vertices of a command list into floats and colour bytes for OpenGL, and
 * draws them. Decode and ReadPositions both go through the list run by run and slot by slot, with
 * a Column whose indices are checked before it converts. Decode gathers its output in shared
 * staging bytes and uploads it with the indices behind it, whereas ReadPositions fills a vector
 * for the CPU and touches no OpenGL state. Decode must have succeeded before Draw is called.
 */
#include "Platform/GX/GXMesh.h"

#include "Platform/BigEndian.h"
#include "Platform/GX/GXReport.h"

#include <algorithm>
#include <cstddef>

namespace {

/// An attribute as OpenGL gets it: floats, or the four bytes of a colour.
struct HostAttribute {
    GLint iComponents;
    bool bColor;

    // A position takes 3 * 4 = 12 bytes and a colour 4. Each size is a multiple of 4, which keeps
    // the indices behind the vertices aligned.
    [[nodiscard]] u32 Size() const { return iComponents * (bColor ? 1 : sizeof(float)); }
};

constexpr HostAttribute HostAttributeOf(u32 uiSlot)
{
    switch (uiSlot) {
    case kSlot_Matrix: return {1, false};
    case kSlot_Position:
    case kSlot_Normal: return {3, false};
    case kSlot_Color0:
    case kSlot_Color1: return {4, true};
    default: return {2, false};
    }
}

u32 HostVertexSize(const GXVertexLayout& layout)
{
    u32 uiSize = 0;
    for (u32 uiSlot = 0; uiSlot < kSlot_Count; ++uiSlot)
        uiSize += layout.Has(uiSlot) ? HostAttributeOf(uiSlot).Size() : 0;
    return uiSize;
}

// Offsets add up in slot order, just as Decode lays the attributes out, so the two loops must
// agree. The pointers refer to the buffer bound to GL_ARRAY_BUFFER and are recorded in the bound
// vertex array, so both must be bound first. Colours are normalized: a byte of 255 reads as 1.0.
void DescribeVertices(const GXVertexLayout& layout)
{
    const u32 uiStride = HostVertexSize(layout);
    size_t uiOffset = 0;
    for (u32 uiSlot = 0; uiSlot < kSlot_Count; ++uiSlot) {
        if (!layout.Has(uiSlot)) {
            glDisableVertexAttribArray(uiSlot);
            continue;
        }
        const HostAttribute attribute = HostAttributeOf(uiSlot);
        glEnableVertexAttribArray(uiSlot);
        glVertexAttribPointer(uiSlot, attribute.iComponents,
                              attribute.bColor ? GL_UNSIGNED_BYTE : GL_FLOAT, attribute.bColor,
                              uiStride, reinterpret_cast<const void*>(uiOffset));
        uiOffset += attribute.Size();
    }
}

/// One attribute of a run of vertices, on its way from the console's memory to the host's.
struct Column {
    std::span<const u32> vertexOffsets;
    const u8* pFields; ///< Where its field would be in a vertex at offset 0.
    GXAttrType type;
    GXValueFormat format;
    GXVertexArray array;
    u8* pOut;
    u32 uiOutStride;

    [[nodiscard]] u32 IndexAt(u32 uiOffset) const
    {
        // The bytes 01 02 make index 258. Other types are read as one byte, which also serves a
        // matrix index written directly in the vertex.
        return type == GX_INDEX16 ? LoadBigEndian<u16>(pFields + uiOffset) : pFields[uiOffset];
    }

    [[nodiscard]] std::pair<u32, u32> IndexRange() const
    {
        // The start values give way to the first index, so there must be at least one vertex.
        std::pair<u32, u32> range = {~0u, 0};
        for (const u32 uiOffset : vertexOffsets) {
            const u32 uiIndex = IndexAt(uiOffset);
            range = {std::min(range.first, uiIndex), std::max(range.second, uiIndex)};
        }
        return range;
    }

    template <class Convert>
    void ForEachValue(Convert convert) const
    {
        const Column column = *this; // A copy that the byte stores below cannot alias.
        u8* pVertex = column.pOut;
        for (const u32 uiOffset : column.vertexOffsets) {
            convert(column.type == GX_DIRECT
                        ? column.pFields + uiOffset
                        : column.array.pBase + column.IndexAt(uiOffset) * column.array.uiStride,
                    pVertex);
            pVertex += column.uiOutStride;
        }
    }

    template <class T>
    void ConvertNumbers() const
    {
        // With 8 fraction bits the stored number 384 becomes 384 / 256 = 1.5; floats are taken as
        // they are.
        const float fScale = std::is_integral_v<T> ? 1.0f / (1u << format.uiFractionBits) : 1;
        ForEachValue([fScale, uiCount = format.uiComponents](const u8* pValue, u8* pVertex) {
            for (u32 i = 0; i < uiCount; ++i) {
                const float fValue = LoadBigEndian<T>(pValue + i * sizeof(T)) * fScale;
                std::memcpy(pVertex + i * sizeof(float), &fValue, sizeof(float));
            }
        });
    }

    void Convert() const
    {
        switch (format.type) {
        case GX_S8: return ConvertNumbers<s8>();
        case GX_S16: return ConvertNumbers<s16>();
        case GX_F32: return ConvertNumbers<float>();
        case GX_RGBA8:
            return ForEachValue(
                [](const u8* pValue, u8* pVertex) { std::memcpy(pVertex, pValue, 4); });
        }
    }
};

/// Finds what a column reads of its array. Returns what is wrong with its indices, or null.
const char* CheckIndices(const Column& column, u32 uiSlot, GXBytes& bytesRead)
{
    if (uiSlot == kSlot_Matrix)
        return column.IndexRange().second > GX_PNMTX9 ? "a vertex names no matrix" : nullptr;
    if (column.type == GX_DIRECT)
        return nullptr;

    const auto [uiLowest, uiHighest] = column.IndexRange();
    // With a stride of 12 and values of 12 bytes, indices 5 to 9 read bytes 60 to 120, so an array
    // of 119 bytes is refused. Elements in between that no vertex names count as read too.
    const u32 uiEnd = uiHighest * column.array.uiStride + column.format.Size();
    if (uiEnd > column.array.uiSize)
        return "a vertex has an index beyond its array";
    bytesRead = {column.array.pBase + uiLowest * column.array.uiStride, column.array.pBase + uiEnd};
    return nullptr;
}

/// Shared by all meshes, so that decoding allocates nothing once it has grown.
std::vector<u8>& GetStagingBytes()
{
    // Never deleted, so no destructor runs at exit. The contents hold only until the next Decode.
    static auto* const spBytes = new std::vector<u8>;
    return *spBytes;
}

} // namespace

void GXMesh::Decode(const Source& source)
{
    constexpr GXValueFormat kMatrixIndex = {1, GX_S8, 0};
    const auto& [list, bytes, layout, arrays] = source;
    const u32 uiStride = HostVertexSize(layout);

    // A refusal below returns with this still false, while the buffer on the GPU keeps its former
    // contents.
    mbSound = false;
    mBytesRead.clear();
    muiIndexOffset = list.mVertexOffsets.size() * uiStride;
    std::vector<u8>& staging = GetStagingBytes();
    // Components that a format does not supply keep this zero.
    staging.assign(muiIndexOffset, 0);

    std::span<const u32> offsets = list.mVertexOffsets;
    // A run records only where it starts, so the runs are taken from the last, and each gets what
    // is left of the offsets from its start on. With 10 vertices and runs at 0 and 6, the second
    // run gets 6 to 9, then the first 0 to 5. This relies on the runs being in ascending order.
    for (auto run = list.mRuns.rbegin(); run != list.mRuns.rend(); ++run) {
        Column column = {.vertexOffsets = offsets.subspan(run->uiFirstVertex),
                         .pFields = bytes.data(),
                         .pOut = staging.data() + size_t(run->uiFirstVertex) * uiStride,
                         .uiOutStride = uiStride};
        offsets = offsets.first(run->uiFirstVertex);

        for (u32 uiSlot = 0; uiSlot < kSlot_Count && !column.vertexOffsets.empty(); ++uiSlot) {
            if (!layout.Has(uiSlot))
                continue;
            column.type = layout.types[uiSlot];
            column.format =
                uiSlot == kSlot_Matrix ? kMatrixIndex : layout.formats[run->uiFormat][uiSlot];
            column.array = arrays[uiSlot];

            GXBytes bytesRead;
            if (const char* pszFault = CheckIndices(column, uiSlot, bytesRead))
                return GXRefuse(pszFault);
            NoteBytesRead(bytesRead);
            column.Convert();
            // The source moves on by the field's size in the list, the output by the size of the
            // host attribute: for a position with an 8-bit index, 1 byte and 12.
            column.pFields += layout.FieldSize(run->uiFormat, uiSlot);
            column.pOut += HostAttributeOf(uiSlot).Size();
        }
    }

    const auto* const pIndices = reinterpret_cast<const u8*>(list.mIndices.data());
    staging.insert(staging.end(), pIndices, pIndices + list.mIndices.size() * sizeof(u32));
    // The vertex array records which element buffer is bound, so it has to be bound before that
    // buffer.
    glBindVertexArray(mVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBuffer);
    glBufferData(GL_ARRAY_BUFFER, staging.size(), staging.data(), GL_STATIC_DRAW);
    DescribeVertices(layout);
    mbSound = true;
}

bool GXMesh::ReadPositions(const Source& source, std::vector<Position>& positions)
{
    constexpr GXValueFormat kMatrixIndex = {1, GX_S8, 0};
    const auto& [list, bytes, layout, arrays] = source;
    positions.assign(list.mVertexOffsets.size(), {0.0f, 0.0f, 0.0f, -1.0f});
    if (!layout.Has(kSlot_Position))
        return true;

    std::span<const u32> offsets = list.mVertexOffsets;
    for (auto run = list.mRuns.rbegin(); run != list.mRuns.rend(); ++run) {
        auto* const pOut = reinterpret_cast<u8*>(positions.data() + run->uiFirstVertex);
        Column column = {.vertexOffsets = offsets.subspan(run->uiFirstVertex),
                         .pFields = bytes.data(),
                         .uiOutStride = sizeof(Position)};
        offsets = offsets.first(run->uiFirstVertex);

        // Fields lie in slot order, so nothing beyond the position needs to be stepped over.
        for (u32 uiSlot = 0; uiSlot <= kSlot_Position && !column.vertexOffsets.empty(); ++uiSlot) {
            if (!layout.Has(uiSlot))
                continue;
            column.type = layout.types[uiSlot];
            column.format =
                uiSlot == kSlot_Matrix ? kMatrixIndex : layout.formats[run->uiFormat][uiSlot];
            column.array = arrays[uiSlot];
            column.pOut = pOut + (uiSlot == kSlot_Matrix ? offsetof(Position, fMatrix) : 0);

            GXBytes bytesRead;
            // Unlike Decode, this reports no refusal, and the positions may be left partly filled.
            if (CheckIndices(column, uiSlot, bytesRead))
                return false;
            column.Convert();
            column.pFields += layout.FieldSize(run->uiFormat, uiSlot);
        }
    }
    return true;
}

void GXMesh::NoteBytesRead(GXBytes bytes)
{
    if (bytes.empty())
        return;

    // The attributes of one interleaved buffer overlap, and are watched as one.
    for (GXBytes& known : mBytesRead) {
        const u8* const pKnownEnd = known.data() + known.size();
        const u8* const pEnd = bytes.data() + bytes.size();
        // Ranges that merely touch are joined as well: 0 to 120 and 120 to 200 become 0 to 200.
        // The joined range is not compared with the others, so two of them may come to overlap,
        // and those bytes are then watched twice.
        if (bytes.data() <= pKnownEnd && known.data() <= pEnd) {
            known = {std::min(known.data(), bytes.data()), std::max(pKnownEnd, pEnd)};
            return;
        }
    }
    mBytesRead.push_back(bytes);
}

void GXMesh::Draw(const GXCommand& command) const
{
    // With 10 vertices of 28 bytes the indices start at 280, and a command whose uiFirst is 30
    // reads from byte 280 + 30 * 4 = 400.
    const size_t uiOffset = muiIndexOffset + command.uiFirst * sizeof(u32);
    glBindVertexArray(mVertexArray);
    glDrawElements(command.eKind == GXCommand::kLines ? GL_LINES : GL_TRIANGLES, command.uiSecond,
                   GL_UNSIGNED_INT, reinterpret_cast<const void*>(uiOffset));
    ++gGXCounters.uiDraws;
}
