/*
 * Registers the tabbed, grid, date, file-list and dialog classes with the rtti registry, plus the
 * media player, in a single call.
 */
#include "ComCtrls.h"
#include "Dialogs.h"
#include "FileCtrl.h"
#include "Grids.h"
#include "MPlayer.h"
#include "Registration.h"
#include "Tabs.h"

void controls::RegisterSystemClasses()
{
    // Page classes have entries of their own beside their containers, TTabSheet with TPageControl
    // and TPage with TNotebook, because a form file names each page by its class.
    rtti::RegisterClasses({
        // "Win32" and the additional controls
        TPageControl::StaticClass(), TTabSheet::StaticClass(), TUpDown::StaticClass(),
        TDateTimePicker::StaticClass(), TMonthCalendar::StaticClass(), TStatusBar::StaticClass(),
        TStringGrid::StaticClass(), TDrawGrid::StaticClass(), TTabSet::StaticClass(), TNotebook::StaticClass(),
        TPage::StaticClass(), TOutline::StaticClass(), THeader::StaticClass(),
        // dialogs and system components
        TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TFontDialog::StaticClass(),
        TColorDialog::StaticClass(), TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass(),
        TFindDialog::StaticClass(), TReplaceDialog::StaticClass(), TFileListBox::StaticClass(),
        TDirectoryListBox::StaticClass(), TDriveComboBox::StaticClass(), TFilterComboBox::StaticClass(),
        TMediaPlayer::StaticClass(),
    });
}
