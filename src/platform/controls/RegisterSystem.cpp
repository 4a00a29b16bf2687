#include "Registration.h"
#include "platform/rtti/ClassInfo.h"

void controls::RegisterSystemClasses()
{
}
