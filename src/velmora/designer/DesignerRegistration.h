#pragma once

// Registers the designer's components (the engine, the page button) for streaming.
void RegisterDesignerComponents();
