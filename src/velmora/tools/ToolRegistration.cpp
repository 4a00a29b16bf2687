#include "ToolRegistration.h"
#include "MUGrdnt.h"
#include "PgCSV.h"
#include "SendMail.h"

// Each component of this folder registers itself here as it lands.
void RegisterToolComponents()
{
    rtti::RegisterClasses({TMUGradient::StaticClass()});
    rtti::RegisterClasses({TPgCSV::StaticClass()});
    rtti::RegisterClasses({TSendMail::StaticClass()});
}
