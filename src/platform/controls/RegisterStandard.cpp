/*
 * Hands the class objects of the basic form controls to the rtti registry in a single call.
 */
#include "Buttons.h"
#include "ExtCtrls.h"
#include "Mask.h"
#include "Registration.h"
#include "StdCtrls.h"

void controls::RegisterStandardClasses()
{
    // Listing a class calls its StaticClass(), so a new control needs its header included above as
    // well as its entry here.
    rtti::RegisterClasses({
        // "Padrão"
        TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
        TCheckBox::StaticClass(), TRadioButton::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass(),
        TScrollBar::StaticClass(), TGroupBox::StaticClass(), TRadioGroup::StaticClass(), TPanel::StaticClass(),
        // "Adicional"
        TBitBtn::StaticClass(), TSpeedButton::StaticClass(), TMaskEdit::StaticClass(), TImage::StaticClass(),
        TShape::StaticClass(), TBevel::StaticClass(), TScrollBox::StaticClass(), TCheckListBox::StaticClass(),
        // form-file extras of the same families
        TPaintBox::StaticClass(), TTimer::StaticClass(),
    });
}
