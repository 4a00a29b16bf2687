// The barcode encoder module: zint behind the structures of BarcodeSymbol.h.
#include "BarcodeSymbol.h"

#include <memory>
#include <zint.h>

using report::barcode::Symbol;

// Exported with C linkage so that the name stays unmangled and can be looked up by the string in
// BarcodeSymbol.h.
extern "C" __attribute__((visibility("default"))) bool velmora_barcode_valid(int symbology)
{
    return ZBarcode_ValidID(symbology) != 0;
}

// Reports through out alone: either failed and error are set and the rest is left as it was, or
// the size, bars and texts are filled. The lists are appended to, so out should come in empty.
extern "C" __attribute__((visibility("default"))) void velmora_barcode_encode(int symbology, bool showText,
                                                                              const char* data, int size, Symbol* out)
{
    // The deleter frees the symbol on both ways out, along with the vector lists it owns;
    // everything kept is therefore copied into out.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
    sym->symbology = symbology;
    // The bytes in data are read as UTF-8.
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = showText ? 1 : 0;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char*>(data), size, 0);
    // Codes below ZINT_ERROR are warnings: zint has still built the symbol, and it is drawn.
    if (rc >= ZINT_ERROR) {
        out->failed = true;
        out->error = sym->errtxt;
        return;
    }
    const zint_vector* v = sym->vector;
    out->width = v->width;
    out->height = v->height;
    for (const zint_vector_rect* b = v->rectangles; b; b = b->next) out->bars.push_back({b->x, b->y, b->width, b->height});
    for (const zint_vector_string* s = v->strings; s; s = s->next)
        out->texts.push_back({s->x, s->y, s->fsize, s->width, s->halign,
                              std::string(reinterpret_cast<const char*>(s->text), size_t(s->length))});
}
