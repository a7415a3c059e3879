#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Graphics/Clipping/GRClipEntry.h"

/// The handle that a drawable embeds to take part in visibility. Any thread may use it, as every
/// change takes the clipping manager's lock. A copy starts unregistered, and the owner unregisters
/// before it ends.
class GRClippable {
public:
    GRClippable() = default;
    GRClippable(const GRClippable&) {}
    GRClippable& operator=(const GRClippable&) = delete;

    [[nodiscard]] bool IsRegisteredToClippingMgr() const { return mpClipEntry != nullptr; }
    void SetClippingEntry(GRClipEntry* pEntry) { mpClipEntry = pEntry; }

protected:
    GRClipEntry* mpClipEntry = nullptr;
};

/// A camera considers a drawable only if their masks share a bit.
class GRClippableRCMask : public GRClippable {
public:
    static constexpr u32 kDefaultRenderCamMask = 0xF;

    [[nodiscard]] u32 GetRenderCamMask() const { return muiRenderCamMask; }

protected:
    u32 muiRenderCamMask = kDefaultRenderCamMask;
};

/// A clippable whose entry remembers what the cameras made of it in the last pass.
class GRClippableObj : public GRClippableRCMask {
public:
    /// To the nearest camera whose mask matches, seen or not; the largest float if there is none.
    [[nodiscard]] float GetDist() const
    {
        return mpClipEntry ? GetObjEntry().fNearHiddenDistance : kfFloatMax;
    }

    /// Whether a camera with one of these render-mask bits saw it.
    [[nodiscard]] bool IsVisibleByClipMask(u32 uiMask) const
    {
        return mpClipEntry && (GetObjEntry().uiVisibleFlags & uiMask);
    }

private:
    const GRClipEntryObj& GetObjEntry() const { return *static_cast<GRClipEntryObj*>(mpClipEntry); }
};

/// The operations of everything that can move, for one class of entries.
template <class Entry, class Base>
class GRClippableDynamic : public Base {
public:
    using Volume = decltype(Entry::boundingVolume);

    /// Starts as a point at the origin. Each of these does nothing if there is nothing to do.
    void Register(GRClipObjType_e eType);
    void Unregister();

    /// In world space. It is kept only while the clippable is registered.
    void SetBoundingVolume(const Volume& volume);

    [[nodiscard]] Volume GetBoundingVolume() const
    {
        return this->mpClipEntry ? GetClippingEntry()->boundingVolume : Volume{};
    }

    /// Also takes the entry out of the tree while no camera can see it, and puts it back.
    void SetRenderCamMask(u32 uiMask);

    /// Null while not registered. Good until the next registration or pass.
    [[nodiscard]] Entry* GetClippingEntry() const { return static_cast<Entry*>(this->mpClipEntry); }
};

class GRClippableSphere : public GRClippableDynamic<GRClipEntrySphere, GRClippableRCMask> {};
class GRClippableBox : public GRClippableDynamic<GRClipEntryBox, GRClippableRCMask> {};
class GRClippableObjSphere : public GRClippableDynamic<GRClipEntrySphereObj, GRClippableObj> {};
class GRClippableObjBox : public GRClippableDynamic<GRClipEntryBoxObj, GRClippableObj> {};

class GRClippableSimpleSphere
    : public GRClippableDynamic<GRClipEntrySimpleSphere, GRClippableRCMask> {
public:
    BU_POOLED(GRClippableSimpleSphere, 32, 128, 64, kMemoryHeap_Main);
};

/// The base of an environment, as its pieces know it.
class GRClipEnv {};

/// A mesh or an instance of an environment. It is placed once, and never moves.
class GRClippableEnv : public GRClippable {
public:
    /// SetBoundingVolume is to follow before the next pass.
    void Register(GRClipEnvType_e eType, u32 uiRenderCamMask);
    void Unregister();
    void SetBoundingVolume(const BUBox& box);
    void SetRenderCamMask(u32 uiMask);

    [[nodiscard]] BUBox GetBoundingVolume() const
    {
        return mpClipEntry ? GetClippingEntry()->boundingVolume : BUBox{};
    }

    [[nodiscard]] GRClipEntryBoxEnv* GetClippingEntry() const
    {
        return static_cast<GRClipEntryBoxEnv*>(mpClipEntry);
    }

    GRClipEnv* mpOwnerEnv = nullptr;
};
