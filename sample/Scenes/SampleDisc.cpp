/*
 * Puts the whole sample disc together. The main package gets the texts, the notice and the
 * Director object; then come the movies, the package of shared textures, and the levels that
 * depend on it. The disc is built in place, handed by reference to each helper, and returned at
 * the end.
 */
#include "Scenes/SampleDisc.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "Scenes/Almanac.h"
#include "Scenes/Courtyard.h"
#include "Scenes/Director.h"
#include "Scenes/EffectsScene.h"
#include "Scenes/Flipbook.h"
#include "Scenes/Garden.h"
#include "Scenes/HomeMenuFiles.h"
#include "Scenes/Hud.h"
#include "Scenes/MaterialsScene.h"
#include "Scenes/Pavilion.h"
#include "Scenes/PhysicsScene.h"
#include "Scenes/Sounds.h"
#include "Scenes/Texts.h"
#include "Scenes/TitleMovie.h"

DWDisc MakeSampleDisc()
{
    DWDisc disc;
    AddTexts(disc.Main());
    AddHomeMenuFiles(disc.Main());
    AddDiscNotice(disc.Main());
    disc.Main().Add(DWLogicCode("Director"));
    // The Director and the scene choices are both made from this list, so they agree on names, IDs
    // and order. The garden has a package but no entry here.
    const std::vector<SampleScene> scenes = {{"courtyard", kSamplePackage_Courtyard},
                                             {"materials", kSamplePackage_Materials},
                                             {"effects", kSamplePackage_Effects},
                                             {"physics", kSamplePackage_Physics}};
    disc.Main().Add(DWGameObj{.name = "Director", .logics = {DirectorLogic(scenes)}}.Resource());
    AddSceneChoices(disc, scenes);

    AddMovieSounds(disc.Main());
    AddTitleMovie(disc);
    AddSubtitleWindow(disc.Main(), "TitleSubtitle");
    AddYardScreenMovie(disc);
    AddFlipbookReel(disc);

    AddCourtyardTextures(disc.AddPackage({.uiID = kSamplePackage_Common, .name = "Common"}));
    AddCourtyard(disc.AddPackage({.uiID = kSamplePackage_Courtyard,
                                  .name = "Courtyard",
                                  .dependencies = {kSamplePackage_Common},
                                  .bCompress = true}));
    AddGarden(disc.AddPackage({.uiID = kSamplePackage_Garden,
                               .name = "Garden",
                               .dependencies = {kSamplePackage_Common},
                               .bCompress = true}));

    // The other scenes, each on its own, that "-Scene NAME" picks.
    const struct {
        // A scene in this table also stands in the list above under its short name; the two must
        // carry the same package ID, or the name would lead to another scene.
        u16 uiID;
        const char* pszName;
        void (*pfnAdd)(DWPackage&);
    } others[] = {
        {kSamplePackage_Materials, "Materials", AddMaterialsScene},
        {kSamplePackage_Effects, "Effects", AddEffectsScene},
        {kSamplePackage_Physics, "Physics", AddPhysicsScene},
    };
    for (const auto& scene : others)
        scene.pfnAdd(disc.AddPackage({.uiID = scene.uiID,
                                      .name = scene.pszName,
                                      .dependencies = {kSamplePackage_Common},
                                      .bCompress = true}));
    // These take the disc itself, not one package, so what they add is not tied to a single
    // package.
    AddPavilion(disc);
    AddSampleStreams(disc);
    AddAlmanacPages(disc);
    return disc;
}
