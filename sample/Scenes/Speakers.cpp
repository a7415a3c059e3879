/*
 * Adds the Speakers logic and one object, without arguments, that runs it.
 */
#include "Scenes/Speakers.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"

void AddSpeakers(DWPackage& package)
{
    package.Add(DWLogicCode("Speakers"));
    package.Add(DWGameObj{.name = "Speakers", .logics = {{"Speakers"}}}.Resource());
}
