#include "Support/TestBytes.h"

#include <random>

std::vector<u8> RandomBytes(size_t uiSize, u32 uiBitsPerByte, u32 uiSeed)
{
    std::mt19937 random(uiSeed);
    std::vector<u8> bytes(uiSize);
    for (u8& byte : bytes)
        byte = static_cast<u8>(random() >> (32 - uiBitsPerByte));
    return bytes;
}
