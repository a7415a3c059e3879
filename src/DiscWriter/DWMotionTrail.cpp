/*
 * Writes one motion trail as a versioned chunk of fixed size, in which names are given by their
 * CRCs and unused point slots are filled up.
 */
#include "DiscWriter/DWMotionTrail.h"

#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"

namespace {

constexpr u16 kVersion = 3;
constexpr u32 kNameSize = 32;
constexpr u32 kMaxPoints = 4;

} // namespace

DWChunk DWMotionTrailChunk(const DWMotionTrailRecord& record)
{
    DWChunk chunk(kCMChunkType_GO_MotionTrail);
    DWBytes& out = chunk.Version(kVersion).Payload();
    out.U32(record.uiFlags);
    // Cut to 31 characters so that a zero always ends the field; the CRC below still covers the
    // full name.
    std::string name = record.name.substr(0, kNameSize - 1);
    name.resize(kNameSize, '\0');
    for (const char c : name)
        out.U8(static_cast<u8>(c));
    out.U32(DWNameCRC(record.name));
    out.U32(record.look.empty() ? 0xFFFFFFFF : DWNameCRC(record.look));
    out.U32(static_cast<u32>(record.points.size()));
    for (u32 i = 0; i < kMaxPoints; ++i)
        out.U32(i < record.points.size() && !record.points[i].bone.empty()
                    ? DWNameCRC(record.points[i].bone)
                    : 0xFFFFFFFF);
    // Offsets follow as a block of their own, with zeros for missing points.
    for (u32 i = 0; i < kMaxPoints; ++i)
        out << (i < record.points.size() ? record.points[i].vOffset : BUVector3{});
    out.F32(record.fWidth);
    return chunk;
}
