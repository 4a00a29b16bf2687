#pragma once

// Connects the long-lived windows that cannot include each other: the project
// window and the design surface on one side, the property editor on the other.
void LigaJanelas();
void DesligaJanelas();
