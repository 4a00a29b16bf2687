#pragma once
// The masked edit: an edit whose text follows an edit mask in the classic
// syntax ("!99/99/0000;1;_"), carried out by the Qt line edit's input mask.
#include "StdCtrls.h"

// An edit mask taken apart: the Qt input mask, whether literals are part of
// Text, the blank character and, per position, the literal it holds (or a null
// QChar for a position the user fills).
struct EditMaskInfo {
    QString qtMask;
    bool saveLiterals = true;
    QChar blank = u'_';
    QList<QChar> literals;
};
// Throws EInvalidOperation naming the fault for a mask that cannot be read.
EditMaskInfo ParseEditMask(const QString& mask);

class TMaskEdit : public TEdit {
    VCL_DECLARE_CLASS(TMaskEdit)
public:
    explicit TMaskEdit(TComponent* owner);
    QString GetText() const override;

    QString EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask);  // a bad mask raises EInvalidOperation, nothing changes
    bool IsMasked() const { return !editMask_.isEmpty(); }
    // The text as shown: literals in place and unfilled positions as the blank character.
    QString EditText() const;
    void SetEditText(const QString& s) { SetText(s); }

protected:
    void InitWidget(QWidget* w) override;

private:
    QLineEdit* MaskedLine() const;
    QString editMask_;
    EditMaskInfo info_;
};
