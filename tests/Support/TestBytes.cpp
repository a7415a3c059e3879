/*
 * Makes repeatable pseudo-random bytes and reads whole files as bytes or text.
 */
#include "Support/TestBytes.h"

#include <fstream>
#include <random>

std::vector<u8> RandomBytes(size_t uiSize, u32 uiBitsPerByte, u32 uiSeed)
{
    std::mt19937 random(uiSeed);
    std::vector<u8> bytes(uiSize);
    // Keeps the top bits of each 32-bit draw: 4 bits mean a shift by 28 and values from 0 to 15.
    for (u8& byte : bytes)
        byte = static_cast<u8>(random() >> (32 - uiBitsPerByte));
    return bytes;
}

std::vector<u8> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string ReadText(const std::filesystem::path& path)
{
    const std::vector<u8> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}
