// The data-aware control and chart classes that form files may hold.
#include "Registration.h"
#include "Chart.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "DBNavigator.h"

// Hands the registry the class objects of the data-aware controls, the charts and the chart series
// in a single list. A new control or series class has to be added here to be registered together
// with the others; the order carries no meaning.
void dbcontrols::RegisterDbControlClasses()
{
    rtti::RegisterClasses({
        TDBGrid::StaticClass(), TDBNavigator::StaticClass(), TDBText::StaticClass(), TDBEdit::StaticClass(), TDBMemo::StaticClass(), TDBImage::StaticClass(),
        TDBListBox::StaticClass(), TDBComboBox::StaticClass(), TDBCheckBox::StaticClass(),
        TDBRadioGroup::StaticClass(), TDBLookupListBox::StaticClass(), TDBLookupComboBox::StaticClass(),
        TDBRichEdit::StaticClass(),
        // charts and their series
        TChart::StaticClass(), TDBChart::StaticClass(), TBarSeries::StaticClass(), TLineSeries::StaticClass(),
        TAreaSeries::StaticClass(), TPieSeries::StaticClass(), TPointSeries::StaticClass(),
    });
}
