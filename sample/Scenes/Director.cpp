#include "Scenes/Director.h"

#include "DiscWriter/DWPackage.h"

DWLogic DirectorLogic(const std::vector<SampleScene>& scenes)
{
    DWParamBlock args{.uiCRC = DWNameCRC("Scenes")};
    args.body.U32(scenes.size());
    for (const SampleScene& scene : scenes)
        args.body.U32(DWNameCRC(scene.name)).U32(scene.uiPackageID);
    // The names themselves, so that a wrong one can be answered with the right ones.
    for (const SampleScene& scene : scenes)
        args.body.Text(scene.name, kSceneNameSize);
    return {"Director", args};
}
