/*
 * Runs the round-trip check between binary and text on each fuzz input.
 */
#include "FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzConversionRoundTrip(data, size);
    return 0;
}
