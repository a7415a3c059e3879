/*
 * Lets object tests fill the main package, then find, read and move the objects through the game
 * object API. A test adds its objects first, starts the rig, and looks handles up by name after
 * that.
 */
#pragma once

#include "API/APIGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Support/LogicRig.h"
#include "Support/MathMatchers.h"

inline BUMatrix At(float fX, float fY = 0.0f, float fZ = 0.0f)
{
    return BUMatrix::Translation({fX, fY, fZ});
}

/// Takes z to x, and x to -z.
inline const BUMatrix kQuarterTurn(-kvAxisZ, kvAxisY, kvAxisX, kvZero);

class ObjRig : public LogicRig {
protected:
    void TearDown() override
    {
        // Cleared before the base tears down, so that no late update calls back into a finished
        // test.
        logic.onUpdate = nullptr;
        LogicRig::TearDown();
    }

    static const APIGameObj& API() { return *gpAPIGameObj; }

    /// To the main package.
    template <class... Record>
    void Add(const DWGameObj& object, const Record&... record)
    {
        logic.AddObject(disc.Main(), object.Resource(record...));
    }

    GameObjHandle H(const std::string& name) const { return logic.Find(name); }

    static BUVector3 PosOf(GameObjHandle hObj)
    {
        BUVector3 vPosition;
        API().GetPos(hObj, nullptr, nullptr, nullptr, nullptr, &vPosition);
        return vPosition;
    }

    static void MoveTo(GameObjHandle hObj, const BUVector3& vPosition)
    {
        API().SetPos(hObj, nullptr, nullptr, nullptr, &vPosition);
    }
};
