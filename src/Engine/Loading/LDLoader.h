#pragma once

#include "Platform/Types.h"

class BUStream;
class LDChunk;
class PKPackage;
enum CMChunkTypes_e : u32;

/// Base of the managers that load top-level chunks, and the registry of who loads which type.
/// Managers register on the main thread as they are made; after that the registry is only read.
class LDLoader {
public:
    /// Runs on the package's loading thread, with the stream at the start of the payload; may leave
    /// it anywhere. False, with a reason, fails the package. The base passes over the chunk.
    virtual bool LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage);

    virtual ~LDLoader() { UnregisterAll(); }

    void Register(CMChunkTypes_e type);
    void UnregisterAll();

    /// Null for a type without a loader, or one that is not top-level.
    [[nodiscard]] static LDLoader* GetLoader(CMChunkTypes_e type);

private:
    static constexpr u32 kNbTopLevelTypes = 76;
    static inline LDLoader* spLoaders[kNbTopLevelTypes] = {};
};
