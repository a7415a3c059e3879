#pragma once

// A scene of 3D objects in front of a camera at the origin, drawn as the tests of 3D objects
// need it.

#include "Engine/GameObj/GO3dObj.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZGeometry.h"
#include "Support/TestPicture.h"

constexpr u32 kOpaqueRed = 0xFF0000FF, kOpaqueGreen = 0x00FF00FF;

/// The plane of the scenes, in front of a camera at the origin.
constexpr float kDepth = 20.0f;

inline DWGeomMaterial Paint(const std::string& name, u32 uiColor)
{
    return {name, DWMaterial::Plain(name, uiColor).Chunk()};
}

inline DWMesh Square(float fHalfSize = 1.0f)
{
    return DWMesh::Quad(kvZero, kvAxisX * fHalfSize, kvAxisY * fHalfSize);
}

inline BUMatrix Place(float fX, float fY = 0.0f, float fZ = kDepth)
{
    return BUMatrix::Translation({fX, fY, fZ});
}

class Obj3d : public testing::Test {
protected:
    Obj3d() { Add(DWGeometry("square", Square(), Paint("red", kOpaqueRed))); }

    void Add(const DWResource& resource) { disc.Main().Add(resource); }
    void Add(const DWGameObj& object, const DW3dObj& record) { Add(object.Resource(record)); }

    /// A strip from y = 0 to 6, whose upper half belongs to the elbow at y = 3.
    void AddArm(const std::string& name, DWSkinning_e eSkinning)
    {
        DWMesh strip = DWMesh::Quad({0, 3, 0}, kvAxisX * 0.5f, kvAxisY * 3.0f, 1, 6);
        for (DWVertex& vertex : strip.vertices)
            vertex.uiBones[0] = vertex.vPosition.y > 3.5f;
        Add(DWGeometry(name, strip, Paint("red", kOpaqueRed), {.eSkinning = eSkinning}));
    }
    void AddSkeleton()
    {
        Add(DWHierarchy("bones", {.bones = {{"shoulder"}, {"elbow", "shoulder", {0, 3, 0}}}}));
    }

    /// Points the forearm along +x.
    static void Bend(GO3dObj& arm) { arm.BoneSetLocalPos(1, &kvAxisX, &kvAxisZ, nullptr, nullptr); }

    void Start()
    {
        picture.emplace(disc);
        Draw();
    }
    void Draw() { image = picture->Draw(); }
    GXColor At(float fX, float fY = 0.0f, float fZ = kDepth)
    {
        return picture->At(image, {fX, fY, fZ});
    }

    static GO3dObj& Obj(const std::string& name)
    {
        return *static_cast<GO3dObj*>(gpGameObjMgrPtr->FindObj(
            gpGameObjMgrPtr->FindGameObjFromCRC(GO3dObj::kType, DWNameCRC(name), false)));
    }

    DWDisc disc;
    std::optional<TestPicture> picture;
    GXImage image;
};
