#pragma once
// Draws a prepared page with a QPainter whose coordinates are page pixels
// (96 per inch); the caller scales for its device (preview zoom, printer, PDF).
#include "Pages.h"

class QPainter;
class QPaintDevice;

namespace report {

void PaintPage(QPainter& p, const Page& page);

} // namespace report
