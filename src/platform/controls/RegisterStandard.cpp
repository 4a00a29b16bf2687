#include "ExtCtrls.h"
#include "Registration.h"
#include "StdCtrls.h"

void controls::RegisterStandardClasses()
{
    rtti::RegisterClasses({TLabel::StaticClass(), TButton::StaticClass(), TPanel::StaticClass()});
}
