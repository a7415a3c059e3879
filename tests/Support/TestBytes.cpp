#include "Support/TestBytes.h"

#include <fstream>
#include <random>

std::vector<u8> RandomBytes(size_t uiSize, u32 uiBitsPerByte, u32 uiSeed)
{
    std::mt19937 random(uiSeed);
    std::vector<u8> bytes(uiSize);
    for (u8& byte : bytes)
        byte = static_cast<u8>(random() >> (32 - uiBitsPerByte));
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, std::span<const u8> bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}
