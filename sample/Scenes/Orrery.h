#pragma once

class DWPackage;

/// A brass orrery on the ground at the right of the materials scene, in front of the row. Its
/// sun rides the crown of a turning pillar and breathes; an ember planet swells with it, a blue
/// planet with its moon keeps its size, and its winding key ticks. A comet with a tail crosses it
/// twice, shining only near it the first time and all the way the second, and then burns out.
/// Pressing 1 stills the whole scene, and the orrery's clock with it, until 1 is pressed again.
void AddOrrery(DWPackage& package);
