#pragma once
// The barcode encoder: a module of its own (velmora_barcode), loaded with the
// first barcode a report checks or prints, so that zint is not loaded when a
// program starts. Only these plain structures cross between the two.
#include <string>
#include <vector>

namespace report::barcode {

struct Bar {
    float x = 0, y = 0, width = 0, height = 0;
};

// A human-readable text: x is its centre, or its left or right edge as
// halign says (0 centre, 1 left, 2 right).
struct Text {
    float x = 0, y = 0, fontSize = 0, width = 0;
    int halign = 0;
    std::string utf8;
};

// A symbol drawn as vectors, in the encoder's own units.
struct Symbol {
    float width = 0, height = 0;
    std::vector<Bar> bars;
    std::vector<Text> texts;
    bool failed = false;  // the data cannot be drawn as this symbology
    std::string error;    // the encoder's reason, when failed
};

using ValidFunction = bool (*)(int symbology);
using EncodeFunction = void (*)(int symbology, bool showText, const char* data, int size, Symbol* out);
inline constexpr char kModuleName[] = "velmora_barcode";
inline constexpr char kValidFunctionName[] = "velmora_barcode_valid";
inline constexpr char kEncodeFunctionName[] = "velmora_barcode_encode";

} // namespace report::barcode
