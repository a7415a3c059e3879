#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Containers/BUStack.h"
#include "BaseUtils/Math/BUShapes.h"

/// A node of any bounding volume tree. All trees share one pool, which grows on the heap of
/// whichever thread needs another node.
struct BUDbvtNodePool {
    BU_POOLED(BUDbvtNodePool, 16, 64, 16, kMemoryHeap_All);

    [[nodiscard]] bool IsLeaf() const { return mChildren[1] == nullptr; }

    void SetVolume(const BUAABB& volume)
    {
        mVolume = volume;
        mBox.FromAABB(volume);
    }

    BUDbvtNodePool* mpParent = nullptr;
    BUDbvtNodePool* mChildren[2] = {};
    BUAABB mVolume;
    BUBox mBox;             ///< The same volume, for segment tests.
    void* mpType = nullptr; ///< What a leaf stands for.
};

/// A leaf that stands for a T.
template <class T>
struct BUDbvtNode : BUDbvtNodePool {
    [[nodiscard]] T* GetObject() const { return static_cast<T*>(mpType); }
};

/// Receives the leaves that a query finds.
template <class T>
class BUDynCollideCallback {
public:
    virtual ~BUDynCollideCallback() = default;

    /// Returns whether the query goes on.
    virtual bool Process(const BUDbvtNode<T>*) { return true; }
};

/// The part of BUDynBoundingVolumeTree that does not depend on what the leaves stand for.
class BUDbvtBase {
public:
    BUDbvtBase() = default;
    BUDbvtBase(const BUDbvtBase&) = delete;
    BUDbvtBase& operator=(const BUDbvtBase&) = delete;

    static void MergeVolumes(const BUAABB& a, const BUAABB& b, BUAABB& out)
    {
        out = {Min(a.mMin, b.mMin), Max(a.mMax, b.mMax)};
    }

    /// Touching counts.
    static bool Intersect(const BUAABB& a, const BUAABB& b) { return a.Overlaps(b); }

    BUDbvtNodePool* mpRoot = nullptr;
    u32 muiNbLeaves =
        0; ///< Kept by Add and Remove; whoever uses the other edits counts for itself.

protected:
    /// Hangs a leaf and its nearest neighbour under a fresh node. The tree must not be empty.
    void Link(BUDbvtNodePool* pLeaf, BUDbvtNodePool* pBranch);

    /// Puts the leaf's sibling in their parent's place and refits the boxes above. Returns the
    /// first node whose box did not change, or else the root.
    BUDbvtNodePool* Unlink(BUDbvtNodePool* pLeaf);

private:
    [[nodiscard]] BUDbvtNodePool* FindNearestLeaf(const BUAABB& volume) const;
    void Replace(const BUDbvtNodePool* pOld, BUDbvtNodePool* pNew);
};

/// A binary tree of boxes over objects that come and go. It is never rebalanced, and it does not
/// lock: its owner keeps edits and queries apart. Queries may nest.
template <class T>
class BUDynBoundingVolumeTree : public BUDbvtBase {
public:
    using Node = BUDbvtNode<T>;

    ~BUDynBoundingVolumeTree() { Clear(); }

    /// Makes, inserts and counts a leaf. The caller keeps it for Remove.
    Node* Add(const BUAABB& volume, T* pObject)
    {
        Node* pLeaf = CreateNode(nullptr, volume, pObject);
        InsertLeaf(pLeaf);
        ++muiNbLeaves;
        return pLeaf;
    }

    void Remove(Node* pLeaf)
    {
        BUAssert(muiNbLeaves > 0 && pLeaf->IsLeaf());
        --muiNbLeaves;
        RemoveLeaf(pLeaf, true);
    }

    /// A leaf that is not yet in the tree.
    static Node* CreateNode(Node* pParent, const BUAABB& volume, T* pObject)
    {
        Node* pNode = new Node;
        pNode->mpParent = pParent;
        pNode->mpType = pObject;
        pNode->SetVolume(volume);
        return pNode;
    }

    void InsertLeaf(Node* pLeaf)
    {
        if (mpRoot) {
            Link(pLeaf, new Node);
        } else {
            pLeaf->mpParent = nullptr;
            mpRoot = pLeaf;
        }
    }

    /// Returns the node at which refitting stopped, or the root; null if the tree is now empty.
    Node* RemoveLeaf(Node* pLeaf, bool bDeleteLeaf)
    {
        Node* pStoppedAt = Typed(Unlink(pLeaf));
        delete Typed(pLeaf->mpParent);
        pLeaf->mpParent = nullptr;
        if (bDeleteLeaf)
            delete pLeaf;
        return pStoppedAt;
    }

    /// Deletes every node, and leaves muiNbLeaves alone.
    void Clear()
    {
        if (mpRoot)
            RecursiveDeleteNode(this, Typed(mpRoot));
    }

    static void RecursiveDeleteNode(BUDynBoundingVolumeTree* pTree, Node* pNode)
    {
        if (!pNode->IsLeaf()) {
            RecursiveDeleteNode(pTree, Typed(pNode->mChildren[0]));
            RecursiveDeleteNode(pTree, Typed(pNode->mChildren[1]));
        }
        if (pNode == pTree->mpRoot)
            pTree->mpRoot = nullptr;
        delete pNode;
    }

    /// Descends into each node for which `Enters(node)` holds, second child first, and calls
    /// `Visit(leaf)` until that returns false. Returns whether the walk ran to its end.
    template <class EnterFn, class VisitFn>
    bool Walk(EnterFn&& Enters, VisitFn&& Visit) const
    {
        return !mpRoot || WalkFrom(Typed(mpRoot), Enters, Visit);
    }

    /// Calls `Visit(object)` for each object whose box touches the volume, until it returns false.
    template <class VisitFn>
    bool ForEachInBox(const BUAABB& volume, VisitFn&& Visit) const
    {
        return Walk([&](const Node& node) { return Intersect(node.mVolume, volume); },
                    [&](const Node& leaf) { return Visit(leaf.GetObject()); });
    }

    bool Collide(const BUAABB& volume, BUDynCollideCallback<T>& callback) const
    {
        return Walk([&](const Node& node) { return Intersect(node.mVolume, volume); },
                    [&](const Node& leaf) { return callback.Process(&leaf); });
    }

private:
    static constexpr u32 kuiStackSize = 64;

    static Node* Typed(BUDbvtNodePool* pNode) { return static_cast<Node*>(pNode); }

    template <class EnterFn, class VisitFn>
    static bool WalkFrom(const Node* pStart, EnterFn& Enters, VisitFn& Visit)
    {
        BUStack<const Node*, kuiStackSize> pending;
        pending.Push(pStart);
        while (!pending.IsEmpty()) {
            const Node& node = *pending.Pop();
            if (!Enters(node))
                continue;
            if (node.IsLeaf()) {
                if (!Visit(node))
                    return false;
                continue;
            }
            pending.Push(Typed(node.mChildren[0]));
            // Objects added in a row make the tree as deep as they are many.
            if (!pending.IsFull())
                pending.Push(Typed(node.mChildren[1]));
            else if (!WalkFrom(Typed(node.mChildren[1]), Enters, Visit))
                return false;
        }
        return true;
    }
};
