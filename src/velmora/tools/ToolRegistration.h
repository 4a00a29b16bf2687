#pragma once

// Registers the tool components (gradient background, CSV) for streaming.
void RegisterToolComponents();
// Registers the "PgCSV" script library for every script engine; after the
// unit names of start-up, which would otherwise stand in for it.
void RegisterToolScriptLibraries();
