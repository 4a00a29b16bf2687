/*
 * Parses each fuzz input as text and converts accepted results back.
 */
#include "FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTextParser(data, size);
    return 0;
}
