#pragma once

#include "BaseUtils/Containers/BUArray.h"

/// Union-find over elements numbered from 0. The physics groups bodies into islands with one.
class BUDisjointSet {
public:
    struct Element {
        u16 ui16Rank;  ///< For a representative, the size of its set.
        u16 ui16Index; ///< The parent; a representative is its own.
    };

    /// Starts over with that many sets of one. Allocates only for a count larger than any before.
    void InitSet(u16 uiNbElements)
    {
        mpElements.SetCount(uiNbElements);
        mui16NbElements = uiNbElements;
        for (u16 i = 0; i < uiNbElements; ++i)
            mpElements[i] = {1, i};
    }

    /// The representative of an element's set. Halves the path to it on the way.
    u16 Find(u16 uiElement)
    {
        while (mpElements[uiElement].ui16Index != uiElement) {
            u16& uiParent = mpElements[uiElement].ui16Index;
            uiParent = mpElements[uiParent].ui16Index;
            uiElement = uiParent;
        }
        return uiElement;
    }

    /// Joins two sets under the representative of the smaller one; on a tie, of the first.
    void Unite(u16 uiFirst, u16 uiSecond)
    {
        u16 uiRoot = Find(uiFirst);
        u16 uiJoined = Find(uiSecond);
        if (uiRoot == uiJoined)
            return;
        if (mpElements[uiRoot].ui16Rank > mpElements[uiJoined].ui16Rank)
            std::swap(uiRoot, uiJoined);
        mpElements[uiJoined].ui16Index = uiRoot;
        mpElements[uiRoot].ui16Rank += mpElements[uiJoined].ui16Rank;
    }

    u16 mui16NbElements = 0;
    BUArray<Element> mpElements{64, 32};
};

/// Sorts the members of each set together, once every element points at its representative.
struct BUDisjointSetCompareFunc {
    bool operator()(const BUDisjointSet::Element& a, const BUDisjointSet::Element& b) const
    {
        return a.ui16Index < b.ui16Index;
    }
};
