#pragma once

#include "BaseUtils/Math/BUShapes.h"

class GRClippable;
class GRClipTreeNode;

/// The kinds of drawables. They also index a camera's lists of what it sees.
enum GRClipObjType_e : u8 {
    GRClipObjType_3dObj,
    GRClipObjType_Emitter,
    GRClipObjType_Foliage,
    GRClipObjType_FoliageInstance,
    GRClipObjType_MotionTrails,
    GRClipObjType_3dObjShadow,
    GRClipObjType_SimpleSphere,
    GRClipObjType_PointLight,
    GRClipObjType_SpotLight,
    GRClipObjType_AreaLight,
    GRClipObjType_Web,
    GRClipObjType_Decals,
    GRClipObjType_ProcMesh,
    GRClipObjType_Count,
};

/// The kinds of environment pieces.
enum GRClipEnvType_e : u8 { GRClipEnvType_Mesh, GRClipEnvType_Instance, GRClipEnvType_Count };

/// A tree node has one list for each class of entries.
enum GRClipList_e : u32 {
    kClipList_Sphere,
    kClipList_SphereObj,
    kClipList_Box,
    kClipList_BoxObj,
    kClipList_SimpleSphere,
    kClipList_BoxEnv,
    kClipList_BoxCity,
    kClipList_Count,
};

/// A place in a circular list. Both pointers are null while it is in none.
struct GRClipEntryLink {
    void LinkAfter(GRClipEntryLink* pLink)
    {
        pPrevious = pLink;
        pNext = pLink->pNext;
        pNext->pPrevious = pPrevious->pNext = this;
    }

    void Unlink()
    {
        pPrevious->pNext = pNext;
        pNext->pPrevious = pPrevious;
        pNext = pPrevious = nullptr;
    }

    GRClipEntryLink* pNext = nullptr;
    GRClipEntryLink* pPrevious = nullptr;
};

/// The sentinel of a list of entries.
struct GRClipListHead : GRClipEntryLink {
    /// Walks the list as entries of one class. The loop's body may move the current entry away.
    template <class Entry>
    class Range {
    public:
        explicit Range(const GRClipListHead& head)
            : mpEnd(&head), mpCurrent(head.pNext), mpNext(mpCurrent->pNext)
        {
        }

        Entry& operator*() const { return *static_cast<Entry*>(mpCurrent); }
        void operator++()
        {
            mpCurrent = mpNext;
            mpNext = mpCurrent->pNext;
        }
        bool operator==(decltype(nullptr)) const { return mpCurrent == mpEnd; }

        Range begin() const { return *this; }
        decltype(nullptr) end() const { return nullptr; }

    private:
        const GRClipEntryLink* mpEnd;
        GRClipEntryLink* mpCurrent;
        GRClipEntryLink* mpNext;
    };

    GRClipListHead() { Reset(); }
    GRClipListHead(const GRClipListHead&) = delete;
    GRClipListHead& operator=(const GRClipListHead&) = delete;

    /// Forgets the entries without touching them.
    void Reset() { pNext = pPrevious = this; }

    [[nodiscard]] bool IsEmpty() const { return pNext == this; }
    void PushFront(GRClipEntryLink& link) { link.LinkAfter(this); }
    void PushBack(GRClipEntryLink& link) { link.LinkAfter(pPrevious); }

    /// Takes over the other list's entries, in their order, after its own.
    void MergeList(GRClipListHead& source)
    {
        if (source.IsEmpty())
            return;
        pPrevious->pNext = source.pNext;
        source.pNext->pPrevious = pPrevious;
        pPrevious = source.pPrevious;
        pPrevious->pNext = this;
        source.Reset();
    }
};

/// What the clipping manager keeps of one drawable. It moves in memory whenever its array does, so
/// only its owner, which is told of each move, may keep a pointer to it.
struct GRClipEntry : GRClipEntryLink {
    enum Flags_e : u8 {
        kFlag_NewlyAdded = 0x1, ///< A static entry that waits in the root to be placed.
        kFlag_OutOfNode = 0x2,  ///< A dynamic entry that waits to be moved to another node.
    };

    static constexpr bool kIsStatic = false;
    static constexpr bool kIsObject = false;

    u8 uiType = 0xFF; ///< A GRClipObjType_e, or a GRClipEnvType_e for a static entry.
    u8 uiFlags = 0;
    u16 uiRenderCamMask = 0;
    GRClippable* pOwner = nullptr; ///< Null in a free slot.
    GRClipTreeNode* pParentNode = nullptr;
};

/// An entry that remembers what the cameras made of it in the last pass.
struct GRClipEntryObj : GRClipEntry {
    static constexpr bool kIsObject = true;

    void SetVolumeDirty() { fNearVisibleDistance = fNearHiddenDistance = kfFloatMax; }

    void FrameReset()
    {
        uiVisibleFlags = uiOccludedFlags = uiSeenByClipCams = 0;
        SetVolumeDirty();
    }

    u16 uiVisibleFlags = 0;  ///< The render masks of the cameras that saw it.
    u16 uiOccludedFlags = 0; ///< The render masks of those from which an occluder hid it.
    /// One bit for each clip camera that saw it, by the camera's index in the pass: cameras of one
    /// render mask are told apart only here.
    u16 uiSeenByClipCams = 0;
    float fNearVisibleDistance = kfFloatMax; ///< To the nearest camera that saw it.
    float fNearHiddenDistance = kfFloatMax;  ///< To the nearest camera whose mask matches.
};

struct GRClipEntrySphere : GRClipEntry {
    static constexpr GRClipList_e kList = kClipList_Sphere;
    BUSphere boundingVolume{};
};

struct GRClipEntrySphereObj : GRClipEntryObj {
    static constexpr GRClipList_e kList = kClipList_SphereObj;
    BUSphere boundingVolume{};
};

struct GRClipEntryBox : GRClipEntry {
    static constexpr GRClipList_e kList = kClipList_Box;
    BUBox boundingVolume{};
};

struct GRClipEntryBoxObj : GRClipEntryObj {
    static constexpr GRClipList_e kList = kClipList_BoxObj;
    BUBox boundingVolume{};
};

/// A sphere that nobody draws: the logic only asks whether it is in view.
struct GRClipEntrySimpleSphere : GRClipEntrySphere {
    static constexpr GRClipList_e kList = kClipList_SimpleSphere;

    void FrameReset() { uiVisibleFlags = uiInvalid = 0; }

    u8 uiVisibleFlags = 0; ///< The render masks of the cameras that saw it.
    u8 uiInvalid = 1;      ///< No pass has looked at it yet.
};

struct GRClipEntryBoxEnv : GRClipEntryBox {
    static constexpr GRClipList_e kList = kClipList_BoxEnv;
    static constexpr bool kIsStatic = true;
};

/// The tree has a list for these, but nothing on this console makes one.
struct GRClipEntryBoxCity : GRClipEntryBox {
    static constexpr GRClipList_e kList = kClipList_BoxCity;
    static constexpr bool kIsStatic = true;

    u32 uiVisibilityFlags = 0;
};

// These call a lambda of the form `[&]<class Entry> { ... }` for each class of entries.

template <class... Entries>
void GRForClipClasses(auto&& visit)
{
    (visit.template operator()<Entries>(), ...);
}

void GRForDynamicClipClasses(auto&& visit)
{
    GRForClipClasses<GRClipEntrySphere, GRClipEntrySphereObj, GRClipEntrySimpleSphere,
                     GRClipEntryBox, GRClipEntryBoxObj>(visit);
}

void GRForStaticClipClasses(auto&& visit)
{
    GRForClipClasses<GRClipEntryBoxEnv, GRClipEntryBoxCity>(visit);
}

void GRForAllClipClasses(auto&& visit)
{
    GRForDynamicClipClasses(visit);
    GRForStaticClipClasses(visit);
}

/// How far a volume reaches from its centre along each axis.
constexpr BUVector3 GRGetExtent(const BUSphere& sphere)
{
    return BUVector3(sphere.mfRadius);
}

constexpr BUVector3 GRGetExtent(const BUBox& box)
{
    return box.mHalfDims;
}

/// How far a volume reaches from its centre along a unit direction.
constexpr float GRGetExtentAlong(const BUSphere& sphere, const BUVector3&)
{
    return sphere.mfRadius;
}

constexpr float GRGetExtentAlong(const BUBox& box, const BUVector3& vDirection)
{
    return Dot(Abs(vDirection), Abs(box.mHalfDims));
}
