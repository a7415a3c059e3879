#pragma once

#include "API/APIAnimationTypes.h"
#include "BaseUtils/Math/BUMatrix.h"

class ANAnimationHandler;
class GO3dObjBC;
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
    /// The animation at that time into the buffer; false for a handle that names none. The
    /// second form also gives the vertical field of view of a camera animation then, 0 without.
    /// From a cutscene, the keys are those of record `uiRecord`, or with kRecordOfTheObject of
    /// the record that names the object.
    static constexpr u8 kRecordOfTheObject = 255;
    static bool FillBufferWithAnim(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                                   ResourceHandle hAnim, float fTime, RZCutScene* pCutscene,
                                   u8 uiRecord = kRecordOfTheObject);
    static bool FillBufferWithAnim(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                                   ResourceHandle hAnim, float fTime, float& fFOV,
                                   RZCutScene* pCutscene, u8 uiRecord = kRecordOfTheObject);
    /// An attached object's parent: the animated world matrix of the bone it hangs on, or the
    /// parent's own local matrix.
    static void ComputeParentObjectWorldMatrix(GO3dObjBC& obj, const BUFrame* pParentFrame,
                                               BUMatrix* pOut);
    /// Split into the part along a unit normal and the rest.
    static void ProjectOnPlane(const BUVector3& v, const BUVector3& vNormal, BUVector3& vProjection,
                               BUVector3& vDifference);
    /// Which of the bone's axes 0, 1, 2 points most towards the child, at rest; 0 if none does.
    static u32 FindAxisInChildDirection(ANAnimationHandler& handler, BoneID uiBone, BoneID uiChild);
    /// The first child of the bone from `uiStart` on (all ones: after the bone); 255 for none.
    static BoneID FindChild(ANAnimationHandler& handler, BoneID uiBone, u32 uiStart);
};
