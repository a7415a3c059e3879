/*
 * Builds nothing itself: it runs five builders on one package, handing four of them the names they
 * need.
 */
#include "Scenes/BackYard.h"

#include "Scenes/Darkroom.h"
#include "Scenes/Signboard.h"
#include "Scenes/Sparkler.h"
#include "Scenes/Tide.h"

void AddBackYard(DWPackage& package)
{
    AddSignboard(package, "Ball", "Watchman");
    AddSparkler(package, "Ball");
    AddDarkroom(package);
    AddTide(package, "Pool");
    AddFootprints(package, "Watchman");
}
