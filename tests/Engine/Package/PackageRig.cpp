/*
 * Makes the contents of the test packages and waits for the engine to settle.
 */
#include "PackageRig.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <random>

void PackageRig::Settle()
{
    ASSERT_TRUE(RunUntilSettled());
}

DWResource PreloadedData(const std::string& name, size_t uiSize)
{
    // The default seed gives the same bytes on every call, so two packages can hold equal data.
    std::minstd_rand random;
    std::vector<u8> bytes(uiSize);
    // Values below 16 use four of the eight bits, which is what lets them compress.
    for (u8& uiByte : bytes)
        uiByte = random() % 16;
    DWResource data = DWBinaryData(name, bytes);
    data.bPreload = true;
    return data;
}

void FillPackage(DWPackage& package, const std::string& name, size_t uiDataSize)
{
    DWResource data = PreloadedData(name + " data", uiDataSize);
    data.paramBlocks = {{.uiOwnerDataCRC = 7, .uiCRC = 1, .body = DWBytes().F32(2.5f)}};
    package.Add(data);
    package.Add(DWStringTable(name, {{"Hello", {{u"Hello"}}}}));
    package.Add(DWEnvironment(name, {DWOccluders({{"Wall", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}})}));
}
