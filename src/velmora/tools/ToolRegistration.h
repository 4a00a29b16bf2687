#pragma once

// Registers the tool components (gradient background, CSV) for streaming.
void RegisterToolComponents();
