/*
 * Shows the common dialogs through Qt's own and copies the user's choices back into the
 * component's fields. Execute is the shared path: it fires OnShow, calls either the replaceable
 * ExecuteRoutine or the class's RunDialog, and fires OnClose. The file, font, color and printing
 * dialogs block until the user answers and return false on cancel, leaving the fields as they
 * were. Find and replace work differently: their box is built on first use, stays open beside the
 * program and reports through events while its widgets keep the options and texts current.
 */
#include "Dialogs.h"
#include "ApplicationEvents.h"
#include "Forms.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

// When set, this routine stands in for RunDialog in every dialog class, and its result becomes
// that of Execute. The events around it still fire.
std::function<bool(TCommonDialog&)> TCommonDialog::ExecuteRoutine;

static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// Gives the dialogs their parent window. Without a Screen or an active form the result is null,
// and the dialog opens with no parent.
static QWidget* ActiveWindow()
{
    TCustomForm* f = Screen ? Screen->ActiveForm() : nullptr;
    return f ? f->Widget() : nullptr;
}

// ----- TCommonDialog ---------------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TCommonDialog, TComponent, [](ClassBuilder<TCommonDialog>& b) {
    // Passing the field itself as both reader and writer publishes it directly, with no setter
    // running on assignment.
    b.Bool<&TCommonDialog::ctl3D, &TCommonDialog::ctl3D>("Ctl3D", true);
    b.Int<&TCommonDialog::helpContext, &TCommonDialog::helpContext>("HelpContext", 0);
    b.Event<&TCommonDialog::OnClose>("OnClose");
    b.Event<&TCommonDialog::OnShow>("OnShow");
})

bool TCommonDialog::Execute()
{
    DoShow();
    bool ok = false;
    // OnClose must follow OnShow even when the dialog throws, so the handler calls DoClose and
    // then passes the same exception on.
    try {
        ok = ExecuteRoutine ? ExecuteRoutine(*this) : RunDialog(ActiveWindow());
    } catch (...) {
        DoClose();
        throw;
    }
    DoClose();
    return ok;
}

void TCommonDialog::DoShow()
{
    if (OnShow) OnShow.Call({Sender(this)});
}

void TCommonDialog::DoClose()
{
    if (OnClose) OnClose.Call({Sender(this)});
}

// ----- TOpenDialog / TSaveDialog ----------------------------------------------------------------

static void DescribeFileDialog(ClassBuilder<TOpenDialog>& b)
{
    b.Str<&TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt>("DefaultExt");
    b.Str<&TOpenDialog::FileName, &TOpenDialog::SetFileName>("FileName");
    b.Str<&TOpenDialog::Filter, &TOpenDialog::SetFilter>("Filter");
    b.Int<&TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex>("FilterIndex", 1);
    b.Str<&TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir>("InitialDir");
    b.SetProp<&TOpenDialog::Options, &TOpenDialog::SetOptions>("Options", TOpenOptions{ofHideReadOnly, ofEnableSizing}.Bits());
    b.Str<&TOpenDialog::Title, &TOpenDialog::SetTitle>("Title");
    b.Event<&TOpenDialog::OnCanClose>("OnCanClose");
    b.Event<&TOpenDialog::OnFolderChange>("OnFolderChange");
    b.Event<&TOpenDialog::OnSelectionChange>("OnSelectionChange");
    b.Event<&TOpenDialog::OnTypeChange>("OnTypeChange");
    b.Event<&TOpenDialog::OnIncludeItem>("OnIncludeItem");
}

// Opening and saving share these properties and one RunDialog; Saving() decides there which kind
// of dialog appears.
VCL_DEFINE_CLASS(TOpenDialog, TCommonDialog, DescribeFileDialog)
VCL_DEFINE_CLASS(TSaveDialog, TOpenDialog, NoProperties<TSaveDialog>)

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(new TStringList) {}
TOpenDialog::~TOpenDialog() = default;

// Turns a filter of description and mask pairs into Qt's list form. "Text|*.txt;*.log|All|*.*"
// becomes "Text (*.txt *.log)" and "All (*.*)". The order is kept, which RunDialog needs to
// translate FilterIndex.
QStringList TOpenDialog::QtNameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Splitting an empty string still yields one empty part, which would otherwise produce a
    // nameless filter.
    if (filter.isEmpty()) return out;
    for (int i = 0; i < parts.size(); i += 2) {
        // A description without a mask is shown with every file, as the original shows it.
        QString masks = i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*");
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The two-argument arg() fills both places in one pass, so a description that itself
        // contains %1 or %2 is left intact.
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), masks.simplified());
    }
    return out;
}

QString TOpenDialog::WithDefaultExt(const QString& name) const
{
    // Any suffix already present wins, even one that differs from DefaultExt: with "txt", "report"
    // becomes "report.txt" but "report.doc" stays. An empty name stays empty.
    if (defaultExt_.isEmpty() || name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    // DefaultExt may be given with or without its dot; dropping a leading one avoids
    // "report..txt".
    QString ext = defaultExt_.startsWith(QLatin1Char('.')) ? defaultExt_.mid(1) : defaultExt_;
    return name + QLatin1Char('.') + ext;
}

bool TOpenDialog::RunDialog(QWidget* parent)
{
    QFileDialog dlg(parent, title_);
    dlg.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog has to accept a name that does not exist yet, while an open dialog takes only
    // existing files, several of them when ofAllowMultiSelect is set.
    if (Saving()) dlg.setFileMode(QFileDialog::AnyFile);
    else dlg.setFileMode(options_.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Qt's option is the reverse of ofOverwritePrompt: it turns the question off, hence the
    // negation.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !options_.Contains(ofOverwritePrompt));
    const QStringList filters = QtNameFilters(filter_);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex counts from 1 and may be out of range. With three filters, 5 is clamped to 3
        // and picks element 2, and 0 picks element 0. The clamp needs at least one filter, which
        // the enclosing test ensures.
        dlg.selectNameFilter(filters.value(std::clamp(filterIndex_, 1, int(filters.size())) - 1));
    }
    QString dir = initialDir_;
    // A directory in FileName takes precedence over InitialDir. QFileInfo gives "." as the path of
    // a bare name such as "a.txt", and that must not replace InitialDir.
    if (!fileName_.isEmpty() && !QFileInfo(fileName_).path().isEmpty() && QFileInfo(fileName_).path() != QLatin1String("."))
        dir = QFileInfo(fileName_).path();
    if (!dir.isEmpty()) dlg.setDirectory(dir);
    if (!fileName_.isEmpty()) dlg.selectFile(QFileInfo(fileName_).fileName());
    if (!defaultExt_.isEmpty()) dlg.setDefaultSuffix(defaultExt_.startsWith(QLatin1Char('.')) ? defaultExt_.mid(1) : defaultExt_);
    // Nothing has been written to the fields so far, so a cancelled dialog leaves FileName, the
    // file list and FilterIndex unchanged.
    if (dlg.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dlg.selectedFiles();
    files_->SetStrings(chosen);
    fileName_ = chosen.isEmpty() ? QString() : WithDefaultExt(chosen.first());
    // Back to counting from 1. Without filters the old index is kept, since there is nothing to
    // look up.
    if (!filters.isEmpty()) filterIndex_ = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

// ----- TFontDialog -------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TFontDialog, TCommonDialog, [](ClassBuilder<TFontDialog>& b) {
    b.Obj<&TFontDialog::Font, &TFontDialog::SetFont>("Font", rtti::TypeFontClass());
    b.Enum<&TFontDialog::Device, &TFontDialog::SetDevice>("Device", fdScreen);
    b.Int<&TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize>("MinFontSize", 0);
    b.Int<&TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize>("MaxFontSize", 0);
    b.SetProp<&TFontDialog::Options, &TFontDialog::SetOptions>("Options", TFontDialogOptions{fdEffects}.Bits());
    b.Event<&TFontDialog::OnApply>("OnApply");
})

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(new TFont) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::RunDialog(QWidget* parent)
{
    QFontDialog dialogo(font_->ToQFont(), parent);
    // A family that is not installed shows as its nearest one: unless the user
    // picks another family, the font keeps the name it had.
    const QString mostrada = dialogo.currentFont().family();
    if (dialogo.exec() != QDialog::Accepted) return false;
    const QFont f = dialogo.selectedFont();
    if (f.family() != mostrada) font_->SetName(f.family());
    // pointSize() is -1 for a font whose size is given in pixels; the old size is kept then.
    font_->SetSize(f.pointSize() > 0 ? f.pointSize() : font_->Size());
    // The style set is built from nothing, so a style the user switched off is removed and not
    // merged with the old ones.
    TFontStyles st;
    if (f.bold()) st.Include(fsBold);
    if (f.italic()) st.Include(fsItalic);
    if (f.underline()) st.Include(fsUnderline);
    if (f.strikeOut()) st.Include(fsStrikeOut);
    font_->SetStyle(st);
    return true;
}

// ----- TColorDialog ------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TColorDialog, TCommonDialog, [](ClassBuilder<TColorDialog>& b) {
    b.Ord<&TColorDialog::Color, &TColorDialog::SetColor>("Color", rtti::TypeColor(), clBlack);
    b.Obj<&TColorDialog::CustomColors, &TColorDialog::SetCustomColors>("CustomColors", VCL_CLASS_TYPE(TStrings));
    b.SetProp<&TColorDialog::Options, &TColorDialog::SetOptions>("Options", 0);
})

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), customColors_(new TStringList) {}
TColorDialog::~TColorDialog() = default;

bool TColorDialog::RunDialog(QWidget* parent)
{
    QColor c = QColorDialog::getColor(ToQColor(color_), parent);
    // getColor reports a cancel by returning an invalid color; color_ is then left alone.
    if (!c.isValid()) return false;
    // TColor keeps red in the lowest byte and blue in the third, the reverse of the usual RGB
    // order. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or $0080FF.
    color_ = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
    return true;
}

// ----- printing dialogs ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TPrintDialog, TCommonDialog, [](ClassBuilder<TPrintDialog>& b) {
    b.Bool<&TPrintDialog::collate, &TPrintDialog::collate>("Collate", false);
    b.Int<&TPrintDialog::copies, &TPrintDialog::copies>("Copies", 0);
    b.Int<&TPrintDialog::fromPage, &TPrintDialog::fromPage>("FromPage", 0);
    b.Int<&TPrintDialog::minPage, &TPrintDialog::minPage>("MinPage", 0);
    b.Int<&TPrintDialog::maxPage, &TPrintDialog::maxPage>("MaxPage", 0);
    b.SetProp<&TPrintDialog::options, &TPrintDialog::options>("Options", 0);
    b.Bool<&TPrintDialog::printToFile, &TPrintDialog::printToFile>("PrintToFile", false);
    b.Enum<&TPrintDialog::printRange, &TPrintDialog::printRange>("PrintRange", prAllPages);
    b.Int<&TPrintDialog::toPage, &TPrintDialog::toPage>("ToPage", 0);
})

bool TPrintDialog::RunDialog(QWidget* parent)
{
    // The printer object lives only for this call. It carries the fields into the dialog and the
    // choices out again, so whatever is to outlast the call must be copied back at the end.
    QPrinter printer;
    // Copies is published with 0 as its default, but a printer needs at least one copy.
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collate);
    // Page numbers start at 1 and 0 stands for "not set", so a range is passed on only when it is
    // complete and in order.
    if (fromPage > 0 && toPage >= fromPage) printer.setFromTo(fromPage, toPage);
    QPrintDialog dlg(&printer, parent);
    if (maxPage > 0) dlg.setMinMax(std::max(1, minPage), maxPage);
    QAbstractPrintDialog::PrintDialogOptions o;
    // poDisablePrintToFile overrides poPrintToFile when both are set.
    if (options.Contains(poPrintToFile) && !options.Contains(poDisablePrintToFile)) o |= QAbstractPrintDialog::PrintToFile;
    if (options.Contains(poPageNums)) o |= QAbstractPrintDialog::PrintPageRange;
    if (options.Contains(poSelection)) o |= QAbstractPrintDialog::PrintSelection;
    // setOptions replaces the dialog's whole option set, so collating has to be added here to be
    // offered regardless of Options.
    dlg.setOptions(o | QAbstractPrintDialog::PrintCollateCopies);
    if (dlg.exec() != QDialog::Accepted) return false;
    copies = printer.copyCount();
    collate = printer.collateCopies();
    fromPage = printer.fromPage();
    toPage = printer.toPage();
    // An output file name on the printer is the sign that the user chose to print to a file.
    printToFile = !printer.outputFileName().isEmpty();
    printRange = dlg.printRange() == QAbstractPrintDialog::Selection   ? prSelection
                 : dlg.printRange() == QAbstractPrintDialog::PageRange ? prPageNums
                                                                       : prAllPages;
    return true;
}

VCL_DEFINE_CLASS(TPrinterSetupDialog, TCommonDialog, NoProperties<TPrinterSetupDialog>)

bool TPrinterSetupDialog::RunDialog(QWidget* parent)
{
    QPrinter printer;
    QPageSetupDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ----- find and replace --------------------------------------------------------------------------

static void DescribeFind(ClassBuilder<TFindDialog>& b)
{
    b.Str<&TFindDialog::FindText, &TFindDialog::SetFindText>("FindText");
    b.SetProp<&TFindDialog::Options, &TFindDialog::SetOptions>("Options", TFindOptions{frDown}.Bits());
    b.Event<&TFindDialog::OnFind>("OnFind");
}

VCL_DEFINE_CLASS(TFindDialog, TCommonDialog, DescribeFind)
VCL_DEFINE_CLASS(TReplaceDialog, TFindDialog, [](ClassBuilder<TReplaceDialog>& b) {
    b.Str<&TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText>("ReplaceText");
    b.Event<&TReplaceDialog::OnReplace>("OnReplace");
})

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner) {}

// The box's connections capture this component, so the box must not outlive it.
TFindDialog::~TFindDialog() { delete box_; }

// The text is kept even when there is no box yet; RunDialog puts it into the edit when it shows
// the box.
void TFindDialog::SetFindText(const QString& s)
{
    findText_ = s;
    if (box_) box_->findChild<QLineEdit*>(QStringLiteral("find"))->setText(s);
}

// Also called from the edit's own textChanged. That does not loop, because setText emits no change
// signal when the text is already the same.
void TReplaceDialog::SetReplaceText(const QString& s)
{
    replaceText_ = s;
    if (box_) box_->findChild<QLineEdit*>(QStringLiteral("replace"))->setText(s);
}

bool TFindDialog::IsOpen() const { return box_ && box_->isVisible(); }

// The box is hidden, not deleted, so its texts, options and connections are still there the next
// time it is shown.
void TFindDialog::CloseDialog()
{
    if (box_) box_->hide();
}

// Options tells the handler which action was asked for, so exactly one of frFindNext, frReplace
// and frReplaceAll may be set. The flags must be settled before OnFind is called.
void TFindDialog::Find()
{
    options_.Include(frFindNext);
    options_.Exclude(frReplace);
    options_.Exclude(frReplaceAll);
    if (OnFind) OnFind.Call({Sender(this)});
}

// Mirrors Find for the two replace buttons: Replace(true) leaves only frReplaceAll set and
// Replace(false) only frReplace, before OnReplace runs.
void TReplaceDialog::Replace(bool all)
{
    options_.Exclude(frFindNext);
    options_.Include(all ? frReplaceAll : frReplace);
    options_.Exclude(all ? frReplace : frReplaceAll);
    if (OnReplace) OnReplace.Call({Sender(this)});
}

bool TFindDialog::RunDialog(QWidget* parent)
{
    // The box is built once and reused. Replacing() is consulted only during this build, and
    // decides the title, the second edit and the extra buttons.
    if (!box_) {
        box_ = new QDialog(parent);
        box_->setWindowTitle(Replacing() ? QStringLiteral("Replace") : QStringLiteral("Find"));
        auto* grid = new QGridLayout(box_);
        auto* find = new QLineEdit(box_);
        find->setObjectName(QStringLiteral("find"));
        grid->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), box_), 0, 0);
        grid->addWidget(find, 0, 1);
        // Every keystroke updates findText_, so a handler of OnFind reads the current text without
        // asking the box.
        QObject::connect(find, &QLineEdit::textChanged, box_, Guarded([this](const QString& s) { findText_ = s; }));
        int row = 1;
        if (Replacing()) {
            auto* repl = new QLineEdit(box_);
            repl->setObjectName(QStringLiteral("replace"));
            grid->addWidget(new QLabel(QStringLiteral("Re&place with:"), box_), row, 0);
            grid->addWidget(repl, row++, 1);
            QObject::connect(repl, &QLineEdit::textChanged, box_,
                             Guarded([this](const QString& s) { static_cast<TReplaceDialog*>(this)->SetReplaceText(s); }));
        }
        // Adds one check box row. The flags o, hide and disable give its initial state, its
        // visibility and whether it can be changed. A hidden one is still created and still takes
        // up a row number.
        auto option = [&](const char* text, TFindOption o, TFindOption hide, TFindOption disable) {
            auto* cb = new QCheckBox(QString::fromLatin1(text), box_);
            cb->setChecked(options_.Contains(o));
            cb->setVisible(!options_.Contains(hide));
            cb->setEnabled(!options_.Contains(disable));
            // o is captured by value because this handler runs long after the helper has returned.
            // Each toggle goes straight into options_, ready for the next Find or Replace.
            QObject::connect(cb, &QCheckBox::toggled, box_, Guarded([this, o](bool on) {
                if (on) options_.Include(o); else options_.Exclude(o);
            }));
            grid->addWidget(cb, row++, 0, 1, 2);
        };
        option("Match &whole word only", frWholeWord, frHideWholeWord, frDisableWholeWord);
        option("Match &case", frMatchCase, frHideMatchCase, frDisableMatchCase);
        if (!Replacing()) option("Search &down", frDown, frHideUpDown, frDisableUpDown);
        auto* next = new QPushButton(QStringLiteral("&Find Next"), box_);
        next->setDefault(true);
        QObject::connect(next, &QPushButton::clicked, box_, Guarded([this] { Find(); }));
        grid->addWidget(next, 0, 2);
        // The buttons fill the third column below Find Next; Cancel takes the next free row, 1
        // when only finding and 3 when replacing.
        int brow = 1;
        if (Replacing()) {
            auto* one = new QPushButton(QStringLiteral("&Replace"), box_);
            auto* all = new QPushButton(QStringLiteral("Replace &All"), box_);
            // The cast holds because these buttons exist only when Replacing() is true.
            QObject::connect(one, &QPushButton::clicked, box_, Guarded([this] { static_cast<TReplaceDialog*>(this)->Replace(false); }));
            QObject::connect(all, &QPushButton::clicked, box_, Guarded([this] { static_cast<TReplaceDialog*>(this)->Replace(true); }));
            grid->addWidget(one, brow++, 2);
            grid->addWidget(all, brow++, 2);
        }
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), box_);
        QObject::connect(cancel, &QPushButton::clicked, box_, Guarded([this] { CloseDialog(); }));
        grid->addWidget(cancel, brow, 2);
    }
    // Done on every call, not just after building, so a reused box also shows the current
    // FindText.
    box_->findChild<QLineEdit*>(QStringLiteral("find"))->setText(findText_);
    // The box is moved only when both coordinates are set; a negative one leaves the placing to
    // the window system.
    if (left >= 0 && top >= 0) box_->move(left, top);
    // show() does not block, so the result is true as soon as the box is up and says nothing about
    // what the user does in it. raise() brings forward a box that was already open.
    box_->show();
    box_->raise();
    return true;
}
