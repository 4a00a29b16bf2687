/*
 * Draws the panel and works out how much room its frame leaves for child controls. Paint works
 * from the outside in: it fills the background, then draws border, outer bevel, gap and inner
 * bevel, each step shrinking one shared rectangle, and puts the caption in what is left.
 * AdjustClientRect takes the same frame widths off the child area, so the two must change
 * together.
 */
#include "ExtCtrls.h"

#include <QPainter>

void Frame3D(QPainter& p, QRect& r, TColor topLeft, TColor bottomRight, int width)
{
    const QColor tl = ToQColor(topLeft), br = ToQColor(bottomRight);
    for (int i = 0; i < width; ++i) {
        // Stops once no area is left. A 3 by 3 rectangle with width 3 gets two frames: it shrinks
        // to 1 by 1, then to -1 by -1, and the third pass returns.
        if (r.width() <= 0 || r.height() <= 0) return;
        p.setPen(tl);
        p.drawLine(r.left(), r.bottom(), r.left(), r.top());
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        // Drawn second, so this colour owns the top right and bottom left corner pixels that both
        // pairs of lines touch.
        p.setPen(br);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

VCL_DEFINE_ABSTRACT_CLASS(TCustomPanel, TCustomControl, NoProperties<TCustomPanel>)

VCL_DEFINE_CLASS(TPanel, TCustomPanel, [](ClassBuilder<TPanel>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    // The last argument is the property's default and matches the member's initial value in the
    // header. Change both together.
    b.Enum<&TCustomPanel::Alignment, &TCustomPanel::SetAlignment>("Alignment", taCenter);
    Publish(b, {"Anchors", "AutoSize"});
    b.Enum<&TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner>("BevelInner", bvNone);
    b.Enum<&TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter>("BevelOuter", bvRaised);
    b.Int<&TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth>("BevelWidth", 1);
    Publish(b, {"BiDiMode", "BorderWidth"});
    b.Enum<&TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle>("BorderStyle", bsNone);
    Publish(b, {"Caption"});
    Publish(b, "Color", clBtnFace);
    Publish(b, {"Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Bool<&TCustomPanel::fullRepaint, &TCustomPanel::fullRepaint>("FullRepaint", true);
    Publish(b, {"Font"});
    b.Bool<&TCustomPanel::locked, &TCustomPanel::locked>("Locked", false);
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop",
                "Visible", "OnCanResize", "OnClick", "OnConstrainedResize", "OnContextPopup", "OnDblClick",
                "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove",
                "OnMouseUp", "OnResize", "OnStartDrag"});
})

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                     csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::InitWidget(QWidget* w)
{
    TCustomControl::InitWidget(w);
    // Paint fills the whole client rectangle itself, so Qt need not fill it first.
    w->setAutoFillBackground(false);
}

void TCustomPanel::ApplyColor() { Invalidate(); }

void TCustomPanel::SetBevelWidth(int w)
{
    // Checked before anything is stored, so a rejected width leaves the panel as it was.
    if (w < 1) throw EInvalidOperation(QStringLiteral("BevelWidth must be at least 1 (%1)").arg(w));
    bevelWidth_ = w;
    Realign();
    Invalidate();
}

QRect TCustomPanel::AdjustClientRect() const
{
    QRect r = TCustomControl::AdjustClientRect();
    // With both bevels on, BevelWidth 2 and a single border, this gives 2 + 2 + 1 = 5 pixels off
    // each side.
    int bevel = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    if (borderStyle_ == bsSingle) bevel += 1;
    return r.adjusted(bevel, bevel, -bevel, -bevel);
}

void TCustomPanel::Paint(QPainter& p)
{
    QRect r = ClientRect();
    p.fillRect(r, ToQColor(Color()));
    if (borderStyle_ == bsSingle) Frame3D(p, r, clWindowFrame, clWindowFrame, 1);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        TColor tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        // bvSpace takes up the bevel's room but is drawn in the panel's own colour, so it shows as
        // a plain margin.
        if (cut == bvSpace) tl = br = Color();
        Frame3D(p, r, tl, br, bevelWidth_);
    };
    bevel(bevelOuter_);
    r.adjust(BorderWidth(), BorderWidth(), -BorderWidth(), -BorderWidth());
    bevel(bevelInner_);
    p.setFont(Font()->ToQFont());
    p.setPen(ToQColor(Font()->Color()));
    int align = alignment_ == taLeftJustify ? Qt::AlignLeft : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
    p.drawText(r, align | Qt::AlignVCenter | Qt::TextShowMnemonic, GetText());
}
