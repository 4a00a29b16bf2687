#include "DesignerRegistration.h"

// Each component of this folder registers itself here as it lands.
void RegisterDesignerComponents() {}
