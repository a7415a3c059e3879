// The sound emitters that a game object carries.

#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObj.h"

namespace {

/// Where the emitter's bone is, or the object for one without a bone.
BUMatrix SoundMatrix(const GOGameObj& obj, BoneID uiBone)
{
    // The type test is what makes the cast below valid. A bone index past the end is treated like
    // no bone.
    if (uiBone != kBoneIDNone && obj.mGameObjType == kGameObjectType_3dObj) {
        const auto& obj3d = static_cast<const GO3dObjBC&>(obj);
        if (uiBone < obj3d.GetBoneFrames().size()) {
            BUMatrix mat;
            obj3d.GetBoneWorldMat(uiBone, mat);
            return mat;
        }
    }
    return obj.GetWorldMat();
}

void PlaceEmitter(ADAudioObject& emitter, const BUMatrix& mat, bool bResetVelocity)
{
    // The flags are raised on a real change, so an emitter that stays put does not report a new
    // position or orientation.
    if (mat.Trans() != emitter.mPosition) {
        emitter.mPosition = mat.Trans();
        emitter.muiFlags |= kADObjFlag_PosChanged;
    }
    // With both positions equal, the jump to this place does not look like motion.
    if (bResetVelocity)
        emitter.mLastRealPosition = emitter.mPosition;
    // The matrix may carry scale, and without normalising, a change of size would pass for a
    // change of direction.
    BUVector3 vAt = mat.At();
    vAt.Normalize();
    if (vAt != emitter.mOrientation) {
        emitter.mOrientation = vAt;
        emitter.muiFlags |= kADObjFlag_OriChanged;
    }
}

} // namespace

void GOGameObj::AddAudioObject(ADAudioObject* pAudioObject)
{
    // The new entry goes to the front and takes the former head as its next, so the head has to be
    // read before the component is overwritten.
    auto* pEntry =
        new ADAudioObjectByBone{pAudioObject->muiBoneIndex, pAudioObject, GetFirstAudioObject()};
    pAudioObject->SetGameObjOwner(this, pEntry);
    mComponentArray.SetComponentValue(kGOComponent_AudioObjects, pEntry);
    if (pAudioObject->IsFollowOwner())
        PlaceEmitter(*pAudioObject, SoundMatrix(*this, pAudioObject->muiBoneIndex), true);
}

// Unlinks the entry without freeing it. An entry that is not in the list changes nothing.
void GOGameObj::RemoveAudioObject(ADAudioObjectByBone* pEntry)
{
    ADAudioObjectByBone* pHead = GetFirstAudioObject();
    if (pHead == pEntry) {
        SetUnlessDefault<ADAudioObjectByBone*>(kGOComponent_AudioObjects, pEntry->pNext, nullptr);
        return;
    }
    for (ADAudioObjectByBone* p = pHead; p; p = p->pNext) {
        if (p->pNext == pEntry) {
            p->pNext = pEntry->pNext;
            return;
        }
    }
}

void GOGameObj::Update2SoundPos(bool bResetVelocity)
{
    for (ADAudioObjectByBone* p = GetFirstAudioObject(); p; p = p->pNext) {
        if (p->pAudioObj->IsFollowOwner())
            PlaceEmitter(*p->pAudioObj, SoundMatrix(*this, p->uiBoneIndex), bResetVelocity);
    }
}

void GOGameObj::StopAllSounds()
{
    // Takes the head afresh in each round, because the entry is gone after Unregister and its next
    // pointer can no longer be read. The loop ends because each round shortens the list.
    while (ADAudioObjectByBone* pEntry = GetFirstAudioObject()) {
        ADAudioObject* pEmitter = pEntry->pAudioObj;
        pEmitter->StopAll();
        // Unregister unlinks and frees the entry, and forgets the owner.
        pEmitter->Unregister(false);
    }
}
