/*
 * Reads each fuzz input as a component stream, with one named form kept between runs as paste
 * target.
 */
#include "FuzzBodies.h"
#include "../../tests/platform/streaming/SampleClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TTestForm* target = [] {
        RegisterSampleClasses();
        auto* f = new TTestForm(nullptr);
        f->SetName("Target");
        return f;
    }();
    FuzzBinaryReader(data, size, target);
    return 0;
}
