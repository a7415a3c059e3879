#pragma once

#include "Engine/Graphics/FX/GRTrailSystem.h"

class BUByteReader;
class GO3dObjBC;

/// How a 3D object's package describes one of its trails: the name CRCs of its resource and of its
/// bones, which the object resolves when it reads the record.
namespace GRMotionTrailRecord {

inline constexpr u16 kFirstVersionWithCRC = 3;
inline constexpr u32 kNameSize = 32;
/// An object takes this many trail records at most; it ignores the rest.
inline constexpr u32 kMaxPerObject = 40;

/// Reads one record into a load record, for that object's hierarchy and the loaded resources.
/// False for a record that is cut short or has more points than it has room for.
bool Decode(BUByteReader& in, u16 uiVersion, const GO3dObjBC& obj, GRMotionTrailLoadInfo& out);

} // namespace GRMotionTrailRecord
