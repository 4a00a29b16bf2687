#include "DesignerRegistration.h"
#include "RTDesigner.h"
#include "UBotaoActivePage.h"

// Each component of this folder registers itself here as it lands.
void RegisterDesignerComponents()
{
    rtti::RegisterClasses({TRTDesigner::StaticClass(), TGrabHandle::StaticClass(), TBotaoActivePage::StaticClass()});
}
