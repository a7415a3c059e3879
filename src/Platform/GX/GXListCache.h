#pragma once

#include "Platform/GX/GXHash.h"
#include "Platform/GX/GXMesh.h"

/// Keeps display lists parsed, and their vertices decoded, until their memory changes. A list that
/// is drawn with new vertices in every frame, such as a skin's, is still parsed only once.
/// Owned by the device.
class GXListCache {
public:
    struct Found {
        const GXCommandList& commands; ///< None if the list is malformed.
        const GXMesh* pMesh;           ///< Null if there is nothing to draw.
    };

    explicit GXListCache(GXMemoryWatch& watch) : mWatch(watch) {}

    /// The result lasts until the next call.
    [[nodiscard]] Found Find(GXBytes bytes, const GXVertexLayout& layout,
                             const GXVertexArrays& arrays);
    void EndFrame();

private:
    struct Key {
        const u8* pBytes;
        size_t uiFormatsHash;
        u32 uiSize;
        u32 uiTypes; ///< Two bits for each slot.
    };

    /// The list's vertices as one set of arrays makes them.
    struct Variant {
        GXVertexArrays arrays;
        std::vector<GXMemoryWatch::Lease> leases;
        GXMesh mesh;
        GXAge age;
    };

    struct Entry {
        GXMemoryWatch::Lease lease;
        GXCommandList commands;
        std::vector<Variant> variants;
        GXAge age;
    };

    void Parse(Entry& entry, GXBytes bytes, const GXVertexLayout& layout);
    const GXMesh& FindMesh(Entry& entry, const GXMesh::Source& source);
    Variant& MakeRoomForVariant(Entry& entry) const;
    void Decode(Variant& variant, const GXMesh::Source& source);

    GXMemoryWatch& mWatch;
    GXRecordMap<Key, Entry> mEntries;
    u32 muiFrame = 0;
};
