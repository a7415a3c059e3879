/*
 * Puts the weeble and the hammock into the package, in that order.
 */
#include "Scenes/Toys.h"

#include "Scenes/Hammock.h"
#include "Scenes/Weeble.h"

void AddToys(DWPackage& package)
{
    AddWeeble(package);
    AddHammock(package);
}
