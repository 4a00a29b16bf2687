// The data-aware control and chart classes that form files may hold.
#include "Registration.h"
#include "DBCtrls.h"

void dbcontrols::RegisterDbControlClasses()
{
    rtti::RegisterClasses({
        TDBText::StaticClass(), TDBEdit::StaticClass(), TDBMemo::StaticClass(), TDBImage::StaticClass(),
        TDBListBox::StaticClass(), TDBComboBox::StaticClass(), TDBCheckBox::StaticClass(),
        TDBRadioGroup::StaticClass(), TDBLookupListBox::StaticClass(), TDBLookupComboBox::StaticClass(),
        TDBRichEdit::StaticClass(),
    });
}
