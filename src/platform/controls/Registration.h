#pragma once

namespace controls {
// Registers every control class that form files may hold; twice is harmless.
void RegisterClasses();
// The two families, kept apart so they can grow independently.
void RegisterStandardClasses();  // "Padrão" and "Adicional" tabs, buttons, edits, lists, shapes
void RegisterSystemClasses();    // "Win32", "Dialogos", grids, pages, file lists, system components
} // namespace controls
