#pragma once

class DWPackage;

/// A lamp on a tall iron post that shines a spot down on a round table beneath it, whose shadow
/// the spot throws on the floor; a timer in its logic makes it wink every two seconds.
void AddBeacon(DWPackage& package);
