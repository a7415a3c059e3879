#include "Scenes/Director.h"

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWPackage.h"

#include <string>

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

void AddSceneChoices(DWDisc& disc, const std::vector<SampleScene>& scenes)
{
    // The engine refuses any other -Scene at start, naming these.
    std::string line = "-Scene";
    for (const SampleScene& scene : scenes)
        line.append(" ").append(scene.name);
    line.push_back('\n');
    disc.AddFile("Options.txt", {reinterpret_cast<const u8*>(line.data()), line.size()});
}
