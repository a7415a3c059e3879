#pragma once

class DWPackage;

/// Bodies that fall and stack, a door on a hinge, a weight on a cone joint, a chain of beads on
/// ball joints, a turnstile turned by a torque, a rope, a flag in the wind and a cart on sprung
/// wheels, on an open floor whose far side fades into the sky.
void AddPhysicsScene(DWPackage& package);
