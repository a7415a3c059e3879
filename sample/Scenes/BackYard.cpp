#include "Scenes/BackYard.h"

#include "Scenes/Noticeboard.h"

void AddBackYard(DWPackage& package)
{
    AddNoticeboard(package, "Ball", "Watchman");
}
