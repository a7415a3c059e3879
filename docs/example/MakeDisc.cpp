#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "Platform/Host/HostExit.h"

namespace {

constexpr u32 kOrange = 0xE08020FF; ///< 0xRRGGBBAA

/// The example's disc: one package, the main one, with a box that spins and a camera to see it by.
/// The logic module is copied beside it by the build.
DWDisc MakeExampleDisc()
{
    DWDisc disc;
    DWPackage& main = disc.Main();

    const DWMaterial paint = DWMaterial::Plain("Orange", kOrange);
    main.Add(DWGeometry("Box", DWMesh::Box({0.5f, 0.5f, 0.5f}), {paint.name, paint.Chunk()}));

    // A logic class is named in the package before an object uses it.
    main.Add(DWLogicCode("Spinner"));
    DWParamBlock speed{.uiCRC = DWNameCRC("Spinner")};
    speed.body.F32(0.5f); // Turns a second.
    main.Add(DWGameObj{.name = "Box", .logics = {{"Spinner", speed}}}.Resource(
        DW3dObj{.geometry = "Box"}));

    main.Add(DWGameObj{.name = "Camera"}.Resource(DWCamera{}));
    return disc;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        HostWarn("usage: %s DIRECTORY", argv[0]);
        return kHostExit_Usage;
    }
    try {
        MakeExampleDisc().WriteTo(argv[1]);
    } catch (const std::exception& error) {
        HostReportFailure("%s", error.what());
    }
    return HostGetExitStatus();
}
