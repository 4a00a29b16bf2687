#pragma once
// Standard controls: labels, buttons, edits, lists.
#include "Controls.h"

class TCustomLabel : public TGraphicControl {
    VCL_DECLARE_CLASS(TCustomLabel)
public:
    explicit TCustomLabel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c) { SetReference(focusControl_, c); }
    MethodRef OnMouseEnter, OnMouseLeave;

    void Paint(QPainter& p) override;

protected:
    void AdjustSize() override;
    void ApplyText() override { Invalidate(); }
    void ApplyColor() override { Invalidate(); }
    void ApplyFont() override { TGraphicControl::ApplyFont(); Invalidate(); }
    int TextFlags() const;

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
    VCL_DECLARE_CLASS(TLabel)
public:
    using TCustomLabel::TCustomLabel;
};

// Push buttons: a click comes from the widget (mouse or keyboard) and passes the
// button's ModalResult to its form.
class TButtonControl : public TWinControl {
    VCL_DECLARE_CLASS(TButtonControl)
public:
    explicit TButtonControl(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    bool ClickFromMouse() const override { return false; }

private:
    bool wordWrap_ = false;
};

class TButton : public TButtonControl {
    VCL_DECLARE_CLASS(TButton)
public:
    explicit TButton(TComponent* owner);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    void Click() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyText() override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Button; }

private:
    bool cancel_ = false;
    bool default_ = false;
    TModalResult modalResult_ = mrNone;
};
