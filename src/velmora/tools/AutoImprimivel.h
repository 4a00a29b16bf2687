#pragma once
// The self-printing report file: the viewer program copied whole, the pages
// in the page storage's own stream format, and a 10-byte trailer: "@SELF",
// a zero byte, and where the pages start (the viewer's length) as an
// unsigned 32-bit little-endian number.
#include "platform/report/engine/Pages.h"

#include <QString>
#include <memory>

// Writes the file; throws EReportError (a missing viewer, a full disk). A
// partly written file does not stay behind.
void GravaAutoImprimivel(const QString& visualizador, const report::PageStorage& paginas, const QString& destino);

// True when the file ends with the trailer.
bool EAutoImprimivel(const QString& arquivo);
// The pages of a self-printing file; throws EReportError when it is not one
// or its pages are damaged.
std::unique_ptr<report::PageStorage> LeAutoImprimivel(const QString& arquivo);
