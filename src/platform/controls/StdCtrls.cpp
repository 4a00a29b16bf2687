/*
 * Implements labels, which draw their own text, and push buttons, which leave the drawing to a
 * QPushButton. A label turns its alignment, layout, wrap and accelerator settings into one set of
 * Qt flags that both painting and auto-sizing use; setters that change the extent of the text
 * resize before they repaint. A button keeps its caption and default state in the control and
 * copies them to the widget when there is one. The widget's click comes back through Click(),
 * which runs the normal click handling and then hands the modal result to the form.
 */
#include "StdCtrls.h"
#include "ApplicationEvents.h"
#include "Forms.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

// ----- TLabel -----------------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TCustomLabel, TGraphicControl, NoProperties<TCustomLabel>)

VCL_DEFINE_CLASS(TLabel, TCustomLabel, [](ClassBuilder<TLabel>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    // The last argument is the property's default and agrees with the field's initial value in the
    // header, here alignment_ = taLeftJustify; change both together.
    b.Enum<&TCustomLabel::Alignment, &TCustomLabel::SetAlignment>("Alignment", taLeftJustify);
    Publish(b, {"Anchors"});
    Publish(b, "AutoSize", true);
    Publish(b, {"BiDiMode", "Caption"});
    Publish(b, "Color", clBtnFace);
    Publish(b, {"Constraints", "DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Obj<&TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl>("FocusControl", VCL_CLASS_TYPE(TWinControl));
    Publish(b, {"Font"});
    b.Enum<&TCustomLabel::Layout, &TCustomLabel::SetLayout>("Layout", tlTop);
    Publish(b, {"ParentBiDiMode", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Bool<&TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar>("ShowAccelChar", true);
    Publish(b, {"ShowHint"});
    b.Bool<&TCustomLabel::Transparent, &TCustomLabel::SetTransparent>("Transparent", false);
    Publish(b, {"Visible"});
    b.Bool<&TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap>("WordWrap", false);
    Publish(b, {"OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown"});
    b.Event<&TCustomLabel::OnMouseEnter>("OnMouseEnter");
    b.Event<&TCustomLabel::OnMouseLeave>("OnMouseLeave");
    Publish(b, {"OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable, csDoubleClicks};
    SetBounds(0, 0, 65, 17);
    autoSize_ = true;
}

int TCustomLabel::TextFlags() const
{
    int f = 0;
    switch (alignment_) {
    case taRightJustify: f |= Qt::AlignRight; break;
    case taCenter: f |= Qt::AlignHCenter; break;
    default: f |= Qt::AlignLeft; break;
    }
    switch (layout_) {
    case tlCenter: f |= Qt::AlignVCenter; break;
    case tlBottom: f |= Qt::AlignBottom; break;
    default: f |= Qt::AlignTop; break;
    }
    if (wordWrap_) f |= Qt::TextWordWrap;
    // With this flag a single & is not drawn but underlines the next character, so it also affects
    // the measured width. That is why SetShowAccelChar resizes the label.
    f |= showAccelChar_ ? Qt::TextShowMnemonic : 0;
    return f;
}

void TCustomLabel::Paint(QPainter& p)
{
    const QRect r = ClientRect();
    if (!transparent_) p.fillRect(r, ToQColor(Color()));
    p.setFont(Font()->ToQFont());
    p.setPen(Enabled() ? ToQColor(Font()->Color()) : ToQColor(clGrayText));
    QString text = GetText();
    if (!showAccelChar_) text.replace(QLatin1String("&"), QLatin1String("&&"));
    p.drawText(r, TextFlags(), showAccelChar_ ? GetText() : text);
    TGraphicControl::Paint(p);
}

void TCustomLabel::AdjustSize()
{
    // While the form is loading, the bounds stay as they are instead of being replaced by measured
    // ones.
    if (!autoSize_ || IsLoading()) return;
    QFontMetrics fm(Font()->ToQFont());
    QString text = GetText();
    // An empty caption is measured as one blank, so the label does not shrink to zero width.
    if (text.isEmpty()) text = QStringLiteral(" ");
    // Wrapped text is measured at the current width, at least 1, with 100000 standing for
    // unlimited height. Unwrapped text drops the right and centre flags, since only the size of
    // the result is used.
    QRect bound = wordWrap_ ? fm.boundingRect(QRect(0, 0, std::max(1, Width()), 100000), TextFlags(), text)
                            : fm.boundingRect(QRect(0, 0, 100000, 100000), TextFlags() & ~Qt::AlignRight & ~Qt::AlignHCenter, text);
    int w = wordWrap_ ? Width() : bound.width();
    int h = std::max(bound.height(), fm.height());
    // With Left 10, Width 65 and a measured width of 40, a right-aligned label moves to 10 + 65 -
    // 40 = 35, a centred one to 10 + 25 / 2 = 22, and a left-aligned one stays at 10.
    int l = Left();
    // A right-aligned label keeps its right edge, a centred one its centre.
    if (!wordWrap_ && alignment_ == taRightJustify) l = Left() + Width() - w;
    else if (!wordWrap_ && alignment_ == taCenter) l = Left() + (Width() - w) / 2;
    SetBounds(l, Top(), w, h);
}

// Alignment moves the text within the bounds without changing its size, so a repaint is enough.
void TCustomLabel::SetAlignment(TAlignment a) { alignment_ = a; Invalidate(); }
void TCustomLabel::SetLayout(TTextLayout l) { layout_ = l; Invalidate(); }
void TCustomLabel::SetWordWrap(bool v) { wordWrap_ = v; AdjustSize(); Invalidate(); }
void TCustomLabel::SetTransparent(bool v) { transparent_ = v; Invalidate(); }
void TCustomLabel::SetShowAccelChar(bool v) { showAccelChar_ = v; AdjustSize(); Invalidate(); }

// ----- TButton ----------------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TButtonControl, TWinControl, NoProperties<TButtonControl>)

VCL_DEFINE_CLASS(TButton, TButtonControl, [](ClassBuilder<TButton>& b) {
    using namespace controls;
    Publish(b, {"Anchors", "BiDiMode"});
    b.Bool<&TButton::Cancel, &TButton::SetCancel>("Cancel", false);
    Publish(b, {"Caption", "Constraints"});
    b.Bool<&TButton::Default, &TButton::SetDefault>("Default", false);
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    b.Ord<&TButton::ModalResult, &TButton::SetModalResult>("ModalResult", rtti::TypeModalResult(), 0);
    Publish(b, {"ParentBiDiMode", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Bool<&TButtonControl::WordWrap, &TButtonControl::SetWordWrap>("WordWrap", false);
    Publish(b, {"OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    // Unlike the label's style, this one has no csClickEvents: the click arrives through the
    // widget's clicked signal instead.
    controlStyle_ = {csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 75, 25);
}

QWidget* TButton::CreateWidget(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    // The widget is also the context object, so the connection ends when the widget is destroyed.
    QObject::connect(b, &QPushButton::clicked, b, Guarded([this] { Click(); }));
    return b;
}

void TButton::InitWidget(QWidget* w)
{
    TButtonControl::InitWidget(w);
    // Brings over a Default value that was set before the widget existed; SetDefault could only
    // store it then.
    static_cast<QPushButton*>(w)->setDefault(default_);
}

void TButton::ApplyText()
{
    if (widget_) static_cast<QPushButton*>(widget_.data())->setText(GetText());
}

void TButton::SetDefault(bool v)
{
    default_ = v;
    if (widget_) static_cast<QPushButton*>(widget_.data())->setDefault(v);
}

void TButton::Click()
{
    // The form may free the button from OnClick; read what is needed first.
    TModalResult r = modalResult_;
    TCustomForm* form = TCustomForm::GetParentForm(this);
    TButtonControl::Click();
    if (r != mrNone && form) form->SetModalResult(r);
}
