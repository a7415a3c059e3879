#pragma once

#include "API/APIAnimationTypes.h"
#include "BaseUtils/Math/BUMatrix.h"

class ANAnimationHandler;
class RZCutScene;
struct ANAnimBuffer;
struct BUFrame;

/// Bone-space computations outside the normal evaluation; come with the keyframe code.
/// Matrices are row-vector: a bone's object-space matrix is its local × its parent's local × ….
struct ANUtils {
    static void GetLocalMatrix(ANAnimationHandler& handler, const ANAnimBuffer& buffer,
                               BoneID uiBone, BUMatrix* pOut);
    static void ComputeObjSpaceMatrix(ANAnimationHandler& handler, const ANAnimBuffer& buffer,
                                      BoneID uiBone, BUMatrix* pOut);
    /// Without a buffer, that of the handler's active tree.
    static void ComputeWorldMatrix(ANAnimationHandler& handler, const ANAnimBuffer* pBuffer,
                                   BoneID uiBone, BUMatrix* pOut, const BUMatrix* = nullptr);
    static void ComputeModelObjSpaceMatrix(ANAnimationHandler& handler, BoneID uiBone,
                                           bool bParentModel, BUMatrix* pOut);
    static void ComputeModelWorldMatrix(ANAnimationHandler& handler, BoneID uiBone,
                                        bool bParentModel, BUMatrix* pOut);
    /// The bones' present local matrices, decomposed, into every bone of the buffer.
    static void FillBufferWithCurrentBonePos(ANAnimationHandler& handler, ANAnimBuffer& buffer);
    static bool FillBufferWithAnim(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                                   ResourceHandle hAnim, float fTime, RZCutScene* pCutscene);
};
