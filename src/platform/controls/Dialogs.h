/*
 * Keeps the settings of each common dialog in a component, so a program fills in properties, calls
 * Execute and, when it returns true, reads the user's choice back from the same component. The
 * base class holds the entry point and the open and close events; a derived class adds its own
 * properties and a RunDialog that shows the real box. Open and save share one class, as do find
 * and replace, with a small virtual function telling the two apart. The setters written out here
 * just store their value, so settings belong before Execute.
 */
#pragma once
// The common dialogs: non-visual components that run a Qt dialog from Execute().
// Every Execute goes through TCommonDialog::ExecuteRoutine when it is set, so
// tests (and scripts driving the program) answer dialogs without a person.
#include "platform/rtti/Component.h"
#include "platform/rtti/Font.h"
#include "platform/rtti/Strings.h"
#include "ControlTypes.h"

#include <functional>

// Pointers are the only use of these two types here, so forward declarations do and users of this
// header need not pull in the Qt widget headers.
class QWidget;
class QDialog;

VCL_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
         ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
         ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
         ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
VCL_SET(TOpenOptions, TOpenOption)
VCL_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
         fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp,
         fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
VCL_SET(TFontDialogOptions, TFontDialogOption)
VCL_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)
VCL_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
VCL_SET(TColorDialogOptions, TColorDialogOption)
VCL_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
VCL_SET(TPrintDialogOptions, TPrintDialogOption)
VCL_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
VCL_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
         frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord, frShowHelp)
VCL_SET(TFindOptions, TFindOption)

class TCommonDialog : public TComponent {
    VCL_DECLARE_CLASS(TCommonDialog)
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    // Runs the dialog; true when the user accepted it.
    bool Execute();
    // Replaces every dialog's run: it gets the dialog (with its properties as the
    // program set them), may change them as the user would, and says accepted or not.
    static std::function<bool(TCommonDialog& dialog)> ExecuteRoutine;

    int helpContext = 0;
    bool ctl3D = true;
    MethodRef OnClose, OnShow;

protected:
    // Protected, so that callers go in through Execute and cannot bypass ExecuteRoutine. Being
    // pure virtual, it also keeps TCommonDialog itself from being created.
    virtual bool RunDialog(QWidget* parent) = 0;  // the real, modal Qt dialog
    void DoShow();
    void DoClose();
};

class TOpenDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TOpenDialog)
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& s) { fileName_ = s; }
    // The dialog keeps ownership: do not delete the list, and do not hold the pointer longer than
    // the dialog lives.
    TStrings* Files() const { return files_.get(); }  // every chosen file (multi-select)
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& f) { filter_ = f; }
    int FilterIndex() const { return filterIndex_; }
    // Stored without being compared with the filter, so setting the index before or after
    // SetFilter makes no difference here. It starts at 1, not 0.
    void SetFilterIndex(int i) { filterIndex_ = i; }
    const QString& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& e) { defaultExt_ = e; }
    const QString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& d) { initialDir_ = d; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& t) { title_ = t; }
    TOpenOptions Options() const { return options_; }
    // Replaces the whole set. To add one option, read Options(), add to that copy and pass it
    // back, or the defaults ofHideReadOnly and ofEnableSizing are lost.
    void SetOptions(TOpenOptions o) { options_ = o; }
    MethodRef OnCanClose, OnFolderChange, OnSelectionChange, OnTypeChange, OnIncludeItem;

    // "Text|*.txt|All|*.*" as Qt name filters ("Text (*.txt)"); throws on an odd count.
    static QStringList QtNameFilters(const QString& filter);
    // The name with DefaultExt added when it has no extension of its own.
    QString WithDefaultExt(const QString& name) const;

protected:
    bool RunDialog(QWidget* parent) override;
    // Lets the shared RunDialog tell a save from an open without knowing the derived class.
    virtual bool Saving() const { return false; }

private:
    QString fileName_, filter_, defaultExt_, initialDir_, title_;
    int filterIndex_ = 1;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
    std::unique_ptr<TStringList> files_;
};

// Inherits every property and RunDialog from TOpenDialog, so a change there affects saving too. An
// ExecuteRoutine that tells dialogs apart with dynamic_cast must test for TSaveDialog first,
// because a save dialog also passes as a TOpenDialog.
class TSaveDialog : public TOpenDialog {
    VCL_DECLARE_CLASS(TSaveDialog)
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool Saving() const override { return true; }
};

class TFontDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TFontDialog)
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    TFont* Font() const { return font_.get(); }
    // Assigns into the font the dialog already owns instead of swapping the object, so a pointer
    // obtained earlier from Font() stays valid.
    void SetFont(TFont* f) { font_->Assign(f); }
    TFontDialogDevice Device() const { return device_; }
    void SetDevice(TFontDialogDevice d) { device_ = d; }
    int MinFontSize() const { return minFontSize_; }
    void SetMinFontSize(int v) { minFontSize_ = v; }
    int MaxFontSize() const { return maxFontSize_; }
    void SetMaxFontSize(int v) { maxFontSize_ = v; }
    TFontDialogOptions Options() const { return options_; }
    void SetOptions(TFontDialogOptions o) { options_ = o; }
    MethodRef OnApply;

protected:
    bool RunDialog(QWidget* parent) override;

private:
    std::unique_ptr<TFont> font_;
    TFontDialogDevice device_ = fdScreen;
    // The limits are stored as given, with no check that the minimum is below the maximum. Both
    // start at 0, and fdLimitSize is not among the default options.
    int minFontSize_ = 0, maxFontSize_ = 0;
    TFontDialogOptions options_{fdEffects};
};

class TColorDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TColorDialog)
public:
    explicit TColorDialog(TComponent* owner);
    ~TColorDialog() override;
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    TStrings* CustomColors() const { return customColors_.get(); }
    // Fills the existing list, as TFontDialog::SetFont does with its font, so the pointer from
    // CustomColors() does not change.
    void SetCustomColors(TStrings* s) { customColors_->Assign(s); }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions o) { options_ = o; }

protected:
    bool RunDialog(QWidget* parent) override;

private:
    TColor color_ = clBlack;
    std::unique_ptr<TStringList> customColors_;
    TColorDialogOptions options_;
};

class TPrintDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TPrintDialog)
public:
    using TCommonDialog::TCommonDialog;
    // Plain fields with no setters: a write runs no code, so keeping fromPage, toPage, minPage and
    // maxPage consistent with each other is up to whoever sets them.
    bool collate = false;
    int copies = 0;
    int fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
    TPrintDialogOptions options;
    bool printToFile = false;
    TPrintRange printRange = prAllPages;

protected:
    bool RunDialog(QWidget* parent) override;
};

// Has no properties beyond the common ones, so the result of Execute is all that this class itself
// reports to the caller.
class TPrinterSetupDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TPrinterSetupDialog)
public:
    using TCommonDialog::TCommonDialog;

protected:
    bool RunDialog(QWidget* parent) override;
};

// Find and replace are modeless: Execute shows the box and returns at once;
// the box raises OnFind / OnReplace while the user works it.
class TFindDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TFindDialog)
public:
    explicit TFindDialog(TComponent* owner);
    ~TFindDialog() override;
    const QString& FindText() const { return findText_; }
    void SetFindText(const QString& s);
    TFindOptions Options() const { return options_; }
    void SetOptions(TFindOptions o) { options_ = o; }
    int left = -1, top = -1;
    MethodRef OnFind;
    // Needed because Execute does not wait for the user: the program may have to take the box down
    // itself, for example when the text being searched goes away.
    void CloseDialog();
    // What the box's buttons do.
    void Find();
    // Ask this, not the result of Execute, to learn whether the user still has the box up.
    bool IsOpen() const;

protected:
    // Unlike the other dialogs, this must show the box and return without waiting, so the answers
    // arrive later through events.
    bool RunDialog(QWidget* parent) override;
    virtual bool Replacing() const { return false; }
    // A raw pointer, which Qt does not clear when the widget is destroyed. Code that destroys the
    // box has to reset it to null.
    QDialog* box_ = nullptr;
    QString findText_;
    // Searches start out downward, and with neither frMatchCase nor frWholeWord set.
    TFindOptions options_{frDown};
};

class TReplaceDialog : public TFindDialog {
    VCL_DECLARE_CLASS(TReplaceDialog)
public:
    using TFindDialog::TFindDialog;
    const QString& ReplaceText() const { return replaceText_; }
    void SetReplaceText(const QString& s);
    MethodRef OnReplace;
    // One method serves both replace actions, with the flag telling a single replacement from
    // replacing everything.
    void Replace(bool all);

protected:
    bool Replacing() const override { return true; }

private:
    QString replaceText_;
};
