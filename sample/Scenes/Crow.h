#pragma once

class DWPackage;

/// A crow that flies in to a post beside the scarecrow in two short cutscenes of its own, landing
/// and taking off, and keeps away from the circling ball.
void AddCrow(DWPackage& package);
