/*
 * Registers the form and menu classes directly, then runs the two family lists for the controls.
 */
#include "Registration.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

void controls::RegisterClasses()
{
    rtti::RegisterClasses({TForm::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass(),
                           TMenuItem::StaticClass()});
    RegisterStandardClasses();
    RegisterSystemClasses();
}
