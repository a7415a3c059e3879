#pragma once

class DWPackage;

/// A small easel at the front of the materials scene, with a sunset on its canvas. Its logic
/// gives the painting's picture back to the disc now and then and asks for it again, and the
/// canvas stands bare until the picture is in memory once more. Needs nothing else of the scene.
void AddEasel(DWPackage& package);
