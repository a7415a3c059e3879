#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class GO3dObjBC;
class RZGeometry;
class RZHAnim;
class RZHierarchy;

/// Where each of an animation's bones, or each of its morph targets, is in one skeleton or mesh.
class RZAnimMap : public BUListNode<RZAnimMap> {
public:
    static constexpr u8 kAbsent = 255;

    void Init(const RZHAnim* pAnim, const RZHierarchy* pHierarchy);
    void Init(const RZHAnim* pAnim, const RZGeometry* pGeometry);

    /// Each morph target is that of the first of the object's geometries to have it.
    void Init(const RZHAnim* pAnim, const GO3dObjBC* pObj);

    [[nodiscard]] u8 GetIndex(u8 uiIndex) const
    {
        return uiIndex < mpuiMap.GetCount() ? mpuiMap[uiIndex] : kAbsent;
    }

    BUHeapArray<u8> mpuiMap;
    u32 muiResourceCRC = 0; ///< The name of the target.
};

/// The maps of one animation, each built when it is first asked for, on any thread. They last
/// until the animation's second stage is dropped.
class RZAnimMapHandler {
public:
    ~RZAnimMapHandler() { Terminate(); }

    [[nodiscard]] RZAnimMap* GetMap(const RZHAnim* pAnim, const RZHierarchy* pHierarchy);
    [[nodiscard]] RZAnimMap* GetMap(const RZHAnim* pAnim, const GO3dObjBC* pObj);
    void Terminate();

private:
    [[nodiscard]] static RZAnimMap* FindMap(const BUList<RZAnimMap>& maps, u32 uiCRC);

    template <class Target>
    RZAnimMap* FindOrAddMap(BUList<RZAnimMap>& maps, u32 uiCRC, const RZHAnim* pAnim,
                            const Target* pTarget);

    BUList<RZAnimMap> mBonesMaps;
    BUList<RZAnimMap> mMorphsMaps;
    BUCriticalSection mCSMaps;
};
