#pragma once

class DWPackage;

/// At the front on the left: a capsule and an inked hull that fall to the floor, a plank lift that
/// goes up and down by itself, a ghostly box that is driven to a place beside it, and a box that
/// rides a rail up to its end. Each says how it went.
void AddMovers(DWPackage& package);
