#pragma once

#include "Engine/Physic/Collision/PSGJK.h"

enum PSEPAStatus_e : u32 {
    PSEPAStatus_Valid,
    PSEPAStatus_Touching,
    PSEPAStatus_Degenerated,
    PSEPAStatus_NonConvex,
    PSEPAStatus_InvalidHull,
    PSEPAStatus_OutOfFaces,
    PSEPAStatus_OutOfVertices,
    PSEPAStatus_AccuracyReached,
    PSEPAStatus_FallBack,
    PSEPAStatus_Failed,
};

/// Finds how deep two shapes overlap: it grows a polytope inside their difference, always at the
/// face nearest to the origin, until that face lies on the surface. Lives on the stack of one
/// query.
class PSEPA {
public:
    PSEPA();
    PSEPA(const PSEPA&) = delete;
    PSEPA& operator=(const PSEPA&) = delete;

    /// Starts from a search that ended inside; once for each object. Every status leaves a result:
    /// the best face so far, or failing that a depth of 0 against the guess.
    PSEPAStatus_e Evaluate(PSGJK& gjk, const BUVector3& vGuess);

    PSGJK::PSSimplex mResult; ///< The nearest face, with the weights of the origin's foot on it.
    BUVector3 mNormal{0.0f};  ///< Of that face, away from the origin.
    float mfDepth = 0.0f;

private:
    using PSVertex = PSGJK::PSVertex;

    static constexpr u32 kMaxVertices = 64;
    static constexpr u32 kMaxFaces = 128;

    struct PSFace {
        BUVector3 mNormal;
        float mfDepth;
        float mfP; ///< 0, or minus how far the origin's foot lies outside the face.
        const PSVertex* mpVertex[3];
        PSFace* mpFace[3]; ///< Across the edge from each vertex to the next.
        PSFace* mpPrev;
        PSFace* mpNext;
        u8 mcE[3]; ///< That neighbour's own index for the edge.
        u8 mcPass; ///< The last expansion that could see this face.
    };

    struct PSEPAList {
        void Push(PSFace* pFace);
        void Remove(PSFace* pFace);

        PSFace* mpRoot = nullptr;
        u32 muiCount = 0;
    };

    /// The ring of new faces around a new vertex, while it is being built.
    struct PSHorizon {
        PSFace* mpCf = nullptr; ///< The latest.
        PSFace* mpFf = nullptr; ///< The first.
        u32 muiNf = 0;
    };

    bool BuildTetrahedron(PSGJK& gjk);
    PSEPAStatus_e Grow(const PSGJK& gjk, PSFace& outer);
    bool AddVertex(u8 cPass, const PSVertex* pVertex, PSFace* pSeen);
    bool Expand(u8 cPass, const PSVertex* pVertex, PSFace* pFace, u32 uiEdge, PSHorizon& horizon);
    PSFace* NewFace(const PSVertex* pA, const PSVertex* pB, const PSVertex* pC, bool bForced);
    void DiscardFace(PSFace* pFace);
    [[nodiscard]] PSFace* FindBest() const;
    void TakeResult(const PSFace& face);
    static void Bind(PSFace* pA, u32 uiEdgeA, PSFace* pB, u32 uiEdgeB);

    PSVertex mSVStore[kMaxVertices];
    PSFace mFCStore[kMaxFaces];
    u32 muiNextSV = 0;
    u32 muiNextFace = 0; ///< The faces from here on have never been used.
    PSEPAList mHull;
    PSEPAList mStock; ///< Faces that were discarded.
};
