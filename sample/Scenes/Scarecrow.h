#pragma once

class DWPackage;

/// A scarecrow in the grass on the left, which sways in the wind and flaps its arms, nods and
/// raises its hat as the circling ball comes near, and watches the ball or the firefly.
void AddScarecrow(DWPackage& package);
