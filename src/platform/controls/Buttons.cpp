/*
 * Two kinds of button hand their caption, font, glyph and state to ButtonFace, which picks the
 * glyph image for the state, works out where glyph and text go and draws both. TBitBtn does so
 * from inside a Qt push button, whose widget asks it for a fresh face at each paint; TSpeedButton
 * draws itself and keeps its own mouse and group state. A TBitBtn kind is a preset of caption,
 * modal result, default and cancel flags and picture, and it counts as kept only while those
 * settings, the caption aside, still match. Speed buttons under one parent with the same non-zero
 * GroupIndex act as a group, kept in step by direct writes to each other's fields.
 */
#include "Buttons.h"
#include "ApplicationEvents.h"
#include "ExtCtrls.h"
#include "Forms.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

const TypeInfo* rtti::TypeNumGlyphs()
{
    // Built on the first call and shared by both button classes; the range 1 to 4 is the same one
    // the two SetNumGlyphs enforce.
    static const TypeInfo* t = MakeIntRange("TNumGlyphs", 1, 4);
    return t;
}

// ----- ButtonFace -----------------------------------------------------------------------

QImage ButtonFace::GlyphFor(State s) const
{
    // The strip holds n images of equal width, in the order up, disabled, down, exclusive. A state
    // whose image is missing falls back: Exclusive uses the down image when n is 3, and otherwise
    // the up image. With a strip 64 pixels wide and n = 4, w is 16 and Exclusive copies the
    // columns 48 to 63.
    if (glyph.isNull()) return {};
    const int n = std::clamp(numGlyphs, 1, 4);
    const int w = glyph.width() / n;
    int index = 0;
    if (s == Disabled && n > 1) index = 1;
    else if (s == Down && n > 2) index = 2;
    else if (s == Exclusive) index = n > 3 ? 3 : n > 2 ? 2 : 0;
    QImage img = glyph.copy(index * w, 0, w, glyph.height()).convertToFormat(QImage::Format_ARGB32);
    // A picture with an alpha channel already says what is transparent, so only opaque ones get
    // the colour key. The key is read before the loop because the loop clears that very pixel, and
    // alpha is masked out so that only the colour counts.
    if (!glyph.hasAlphaChannel() && img.height() > 0 && w > 0) {
        // Bitmaps mark their background with the colour of the bottom-left pixel.
        const QRgb key = img.pixel(0, img.height() - 1);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
        }
    }
    if (s == Disabled && n == 1) {
        // No image of its own for the disabled look: a faded grey copy.
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Maps grey 0..255 to 128..255, so black turns mid-grey and white stays white.
                // Alpha is halved, which leaves the pixels cleared above fully transparent.
                const int g = 128 + qGray(line[x]) / 2;
                line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
            }
        }
    }
    return img;
}

void ButtonFace::Paint(QPainter& p, const QRect& client, QPoint offset) const
{
    const QImage img = GlyphFor(state);
    // Laid out at its size in device-independent pixels: a glyph drawn for a dense screen is no larger.
    const QSize gs = img.isNull() ? QSize(0, 0) : img.deviceIndependentSize().toSize();
    QFontMetrics fm(font);
    const int flags = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
    // Measured in a huge rectangle so that nothing limits the text, and with the same flags as the
    // drawing below, so the mnemonic's ampersand takes no room in either.
    const QSize ts = caption.isEmpty() ? QSize(0, 0) : fm.boundingRect(QRect(0, 0, 100000, 100000), flags, caption).size();
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const int cw = client.width(), ch = client.height();
    QPoint gp, tp;
    // Across the layout direction both parts are simply centred; margin and spacing act only along
    // it.
    if (horizontal) {
        gp.setY((ch - gs.height() + 1) / 2);
        tp.setY((ch - ts.height() + 1) / 2);
    } else {
        gp.setX((cw - gs.width() + 1) / 2);
        tp.setX((cw - ts.width() + 1) / 2);
    }
    int m = margin, sp = spacing;
    // With only one part to show there is no gap, and a spacing of -1 is dropped too: a lone
    // caption 30 wide in 100 then starts at (100 - 30 + 1) / 2 = 35.
    if (ts.width() == 0 || gs.width() == 0) sp = 0;
    const int along = horizontal ? cw : ch;
    const int glyphLen = horizontal ? gs.width() : gs.height();
    const int textLen = horizontal ? ts.width() : ts.height();
    // Take a width of 100, a glyph of 16 and a text of 30. Margin and spacing both -1 give three
    // equal gaps of (100 - 46) / 3 = 18. Margin -1 with spacing 4 centres the pair: m = (100 - 50
    // + 1) / 2 = 25. Margin 5 with spacing -1 puts the text midway in what is left: sp = (100 - 21
    // - 30) / 2 = 24.
    if (m == -1) {
        if (sp == -1) {
            m = (along - glyphLen - textLen) / 3;
            sp = m;
        } else {
            m = (along - (glyphLen + sp + textLen) + 1) / 2;
        }
    } else if (sp == -1) {
        sp = (along - (m + glyphLen) - textLen) / 2;
    }
    // The margin is measured from the edge the glyph sits at, and the text is placed from the
    // glyph. In the centred example, glyph right gives the glyph x = 100 - 25 - 16 = 59 and the
    // text x = 59 - 4 - 30 = 25.
    switch (layout) {
    case blGlyphLeft: gp.setX(m); tp.setX(m + gs.width() + sp); break;
    case blGlyphRight: gp.setX(cw - m - gs.width()); tp.setX(gp.x() - sp - ts.width()); break;
    case blGlyphTop: gp.setY(m); tp.setY(m + gs.height() + sp); break;
    case blGlyphBottom: gp.setY(ch - m - gs.height()); tp.setY(gp.y() - sp - ts.height()); break;
    }
    const QPoint origin = client.topLeft() + offset;
    if (!img.isNull()) p.drawImage(origin + gp, img);
    if (!caption.isEmpty()) {
        p.setFont(font);
        QRect tr(origin + tp, ts);
        // Disabled text is drawn twice for an engraved look: a light copy one pixel down and
        // right, then the shadow colour over it.
        if (state == Disabled) {
            p.setPen(ToQColor(clBtnHighlight));
            p.drawText(tr.translated(1, 1), flags, caption);
            p.setPen(ToQColor(clBtnShadow));
        } else {
            p.setPen(textColor);
        }
        p.drawText(tr, flags, caption);
    }
}

// ----- TBitBtn --------------------------------------------------------------------------

namespace {
struct KindInfo {
    const char* caption;
    TModalResult result;
    QStyle::StandardPixmap pixmap;
};
// Indexed directly by TBitBtnKind, so the rows must stay in the order of that enum and a new kind
// needs a row at the same place. bkClose has no modal result because Click closes the form itself.
const KindInfo kKinds[] = {
    {"", mrNone, QStyle::SP_CustomBase},
    {"OK", mrOk, QStyle::SP_DialogOkButton},
    {"Cancel", mrCancel, QStyle::SP_DialogCancelButton},
    {"&Help", mrNone, QStyle::SP_DialogHelpButton},
    {"&Yes", mrYes, QStyle::SP_DialogYesButton},
    {"&No", mrNo, QStyle::SP_DialogNoButton},
    {"&Close", mrNone, QStyle::SP_DialogCloseButton},
    {"Abort", mrAbort, QStyle::SP_BrowserStop},
    {"&Retry", mrRetry, QStyle::SP_BrowserReload},
    {"&Ignore", mrIgnore, QStyle::SP_DialogDiscardButton},
    {"&All", mrAll, QStyle::SP_DialogApplyButton},
};

// The style draws an empty push button, and the owner's ButtonFace goes on top. The widget may
// still be there when its TBitBtn is destroyed, so the destructor calls Detach and later paints
// draw the bare button.
class BitBtnWidget : public QPushButton {
public:
    BitBtnWidget(TBitBtn* b, QWidget* parent) : QPushButton(parent), b_(b) {}
    void Detach() { b_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // Text and icon are removed so that the style does not draw them a second time under the
        // face.
        opt.text.clear();
        opt.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        if (!b_) return;
        const bool down = isDown();
        ButtonFace face = b_->Face(down);
        const QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
        face.Paint(p, r, down ? QPoint(1, 1) : QPoint());
    }

private:
    TBitBtn* b_;
};

// SetKind writes these two answers into Default and Cancel, and Kind() compares against them, so
// one change here affects both.
bool KindIsDefault(TBitBtnKind k) { return k == bkOK || k == bkYes; }
bool KindIsCancel(TBitBtnKind k) { return k == bkCancel || k == bkNo; }
} // namespace

bool TBitBtn::CaptionStored(const TObject* o)
{
    auto* b = static_cast<const TBitBtn*>(o);
    // A changed caption does not make the kind custom, so it is judged by itself: a bkClose button
    // captioned "&Close" stores nothing, one captioned "Done" stores its caption.
    return b->Kind() == bkCustom || b->Caption() != QString::fromLatin1(kKinds[b->Kind()].caption);
}

// Shared by the properties a kind implies: while the kind holds, SetKind can restore them, so only
// Kind needs storing.
bool TBitBtn::CustomStored(const TObject* o) { return static_cast<const TBitBtn*>(o)->Kind() == bkCustom; }

void DescribeBitBtn(ClassBuilder<TBitBtn>& b)
{
    using namespace controls;
    const ClassInfo* button = TButton::StaticClass();
    Publish(b, {"Align"});
    b.Add(*button->FindProperty("Cancel")).StoredIf(&TBitBtn::CustomStored);
    b.Add(*button->FindProperty("Caption")).StoredIf(&TBitBtn::CaptionStored);
    b.Add(*button->FindProperty("Default")).StoredIf(&TBitBtn::CustomStored);
    b.Obj<&TBitBtn::Glyph, &TBitBtn::SetGlyph>("Glyph", VCL_CLASS_TYPE(TBitmap)).StoredIf(&TBitBtn::CustomStored);
    b.Enum<&TBitBtn::Kind, &TBitBtn::SetKind>("Kind", bkCustom);
    b.Enum<&TBitBtn::Layout, &TBitBtn::SetLayout>("Layout", blGlyphLeft);
    b.Int<&TBitBtn::Margin, &TBitBtn::SetMargin>("Margin", -1);
    b.Add(*button->FindProperty("ModalResult")).StoredIf(&TBitBtn::CustomStored);
    b.Ord<&TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs>("NumGlyphs", rtti::TypeNumGlyphs(), 1)
        .StoredIf(&TBitBtn::CustomStored);
    b.Enum<&TBitBtn::Style, &TBitBtn::SetStyle>("Style", bsAutoDetect);
    b.Int<&TBitBtn::Spacing, &TBitBtn::SetSpacing>("Spacing", 4);
}

VCL_DEFINE_CLASS(TBitBtn, TButton, DescribeBitBtn)

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(new TBitmap)
{
    glyph_->OnChange = [this] {
        modifiedGlyph_ = true;
        Invalidate();
    };
}

TBitBtn::~TBitBtn()
{
    // The handler captures this button, so it is removed before the members it touches are
    // destroyed.
    glyph_->OnChange = nullptr;
    if (auto* w = dynamic_cast<BitBtnWidget*>(widget_.data())) w->Detach();
}

QWidget* TBitBtn::CreateWidget(QWidget* parent)
{
    auto* b = new BitBtnWidget(this, parent);
    QObject::connect(b, &QPushButton::clicked, b, Guarded([this] { Click(); }));
    return b;
}

TBitBtnKind TBitBtn::Kind() const
{
    // kind_ is what was last set; this returns it only while the settings still agree. A bkOK
    // button given Cancel = true reports bkCustom, and bkOK again once Cancel is false. A changed
    // glyph is remembered in modifiedGlyph_ until SetKind applies a preset.
    if (kind_ == bkCustom) return bkCustom;
    if (KindIsDefault(kind_) != Default() || KindIsCancel(kind_) != Cancel() ||
        ModalResult() != kKinds[kind_].result || modifiedGlyph_)
        return bkCustom;
    return kind_;
}

void TBitBtn::SetKind(TBitBtnKind k)
{
    // Comparing with Kind() as well lets a kind be set again after its settings were changed,
    // which restores the preset.
    if (k == kind_ && k == Kind()) return;
    if (k != bkCustom) {
        SetDefault(KindIsDefault(k));
        SetCancel(KindIsCancel(k));
        // While loading, a caption already read is kept; the kind's caption only fills an empty
        // one.
        if (!IsLoading() || Caption().isEmpty()) SetCaption(QString::fromLatin1(kKinds[k].caption));
        SetModalResult(kKinds[k].result);
        // The kind's own picture stands in for the glyph.
        glyph_->OnChange = nullptr;
        glyph_->SetImage(QImage());
        glyph_->OnChange = [this] { modifiedGlyph_ = true; Invalidate(); };
        // Without this reset an earlier glyph change would keep Kind() at bkCustom.
        modifiedGlyph_ = false;
    }
    kind_ = k;
    Invalidate();
}

void TBitBtn::SetMargin(int m)
{
    if (m < -1) throw EInvalidOperation(QStringLiteral("Margin cannot be below -1 (%1)").arg(m));
    margin_ = m;
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int n)
{
    if (n < 1 || n > 4) throw EInvalidOperation(QStringLiteral("NumGlyphs must be between 1 and 4 (%1)").arg(n));
    numGlyphs_ = n;
    Invalidate();
}

ButtonFace TBitBtn::Face(bool down) const
{
    ButtonFace f;
    if (!glyph_->Empty()) {
        f.glyph = glyph_->Image();
        f.numGlyphs = numGlyphs_;
    } else if (kind_ != bkCustom) {
        // Chosen by kind_, not Kind(), so the picture stays when another setting makes the kind
        // report custom. numGlyphs keeps its default of 1 because the icon is a single image, and
        // the disabled look is then the faded copy.
        f.glyph = QApplication::style()->standardIcon(kKinds[kind_].pixmap).pixmap(16, 16).toImage();
    }
    f.caption = Caption();
    f.font = Font()->ToQFont();
    f.textColor = ToQColor(Font()->Color());
    f.layout = layout_;
    f.margin = margin_;
    f.spacing = spacing_;
    f.state = !Enabled() ? ButtonFace::Disabled : down ? ButtonFace::Down : ButtonFace::Up;
    return f;
}

void TBitBtn::Click()
{
    // An intact bkClose closes its form and never reaches TButton::Click. Without a parent form,
    // or once the kind reports custom, it acts as an ordinary button.
    if (kind_ == bkClose && Kind() == bkClose) {
        if (TCustomForm* form = TCustomForm::GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

// ----- TSpeedButton ---------------------------------------------------------------------

VCL_DEFINE_CLASS(TSpeedButton, TGraphicControl, [](ClassBuilder<TSpeedButton>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    b.Bool<&TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp>("AllowAllUp", false);
    Publish(b, {"Anchors", "BiDiMode", "Constraints"});
    // Listed before Down because SetDown refuses true while the group is 0; setting the properties
    // in this order keeps a down button down.
    b.Int<&TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex>("GroupIndex", 0);
    b.Bool<&TSpeedButton::Down, &TSpeedButton::SetDown>("Down", false);
    Publish(b, {"Caption", "Enabled"});
    b.Bool<&TSpeedButton::Flat, &TSpeedButton::SetFlat>("Flat", false);
    Publish(b, {"Font"});
    b.Obj<&TSpeedButton::Glyph, &TSpeedButton::SetGlyph>("Glyph", VCL_CLASS_TYPE(TBitmap));
    b.Enum<&TSpeedButton::Layout, &TSpeedButton::SetLayout>("Layout", blGlyphLeft);
    b.Int<&TSpeedButton::Margin, &TSpeedButton::SetMargin>("Margin", -1);
    b.Ord<&TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs>("NumGlyphs", rtti::TypeNumGlyphs(), 1);
    Publish(b, {"ParentFont", "ParentShowHint", "ParentBiDiMode", "PopupMenu", "ShowHint"});
    b.Int<&TSpeedButton::Spacing, &TSpeedButton::SetSpacing>("Spacing", 4);
    b.Bool<&TSpeedButton::Transparent, &TSpeedButton::SetTransparent>("Transparent", true);
    Publish(b, {"Visible", "OnClick", "OnDblClick", "OnMouseDown"});
    b.Event<&TSpeedButton::OnMouseEnter>("OnMouseEnter");
    b.Event<&TSpeedButton::OnMouseLeave>("OnMouseLeave");
    Publish(b, {"OnMouseMove", "OnMouseUp"});
})

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap)
{
    controlStyle_ = {csCaptureMouse, csDoubleClicks};
    SetBounds(0, 0, 23, 22);
    SetColor(clBtnFace);
    glyph_->OnChange = [this] { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetMargin(int m)
{
    if (m < -1) throw EInvalidOperation(QStringLiteral("Margin cannot be below -1 (%1)").arg(m));
    margin_ = m;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int n)
{
    if (n < 1 || n > 4) throw EInvalidOperation(QStringLiteral("NumGlyphs must be between 1 and 4 (%1)").arg(n));
    numGlyphs_ = n;
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool v)
{
    allowAllUp_ = v;
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v)
{
    groupIndex_ = v;
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool v)
{
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // Here the button is down and is asked to go up, which AllowAllUp must permit. Otherwise it
    // rises only when another button of the group goes down, through UpdateExclusive.
    if (down_ && !allowAllUp_) return;
    down_ = v;
    Invalidate();
    if (v) UpdateExclusive();
}

void TSpeedButton::UpdateExclusive()
{
    // Writes the siblings' fields directly, since SetDown would refuse to raise a down button when
    // AllowAllUp is false. The caller's AllowAllUp is copied to the whole group, so the button
    // changed last decides, including one that has just joined by SetGroupIndex. Without a parent
    // there are no siblings to update.
    if (groupIndex_ == 0 || !Parent()) return;
    TWinControl* p = Parent();
    for (int i = 0; i < p->ControlCount(); ++i) {
        auto* s = As<TSpeedButton>(p->Controls(i));
        if (!s || s == this || s->groupIndex_ != groupIndex_) continue;
        if (down_ && s->down_) {
            s->down_ = false;
            s->Invalidate();
        }
        s->allowAllUp_ = allowAllUp_;
    }
}

void TSpeedButton::Loaded()
{
    TGraphicControl::Loaded();
    pressed_ = dragging_ = false;
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled()) return;
    // pressed_ is the sunken look under the mouse and dragging_ says a press is being followed;
    // down_ does not change until the release.
    pressed_ = true;
    dragging_ = true;
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_) return;
    const bool inside = ClientRect().contains(x, y);
    // Dragging off the button raises it and dragging back sinks it again; it is redrawn only on a
    // crossing.
    if (inside != pressed_) {
        pressed_ = inside;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_ || button != mbLeft) return;
    // The press is ended and Down switched before Click runs, so a handler sees the final state. A
    // click on a down button whose group does not allow all up leaves it down, but Click still
    // runs.
    dragging_ = false;
    pressed_ = false;
    const bool doClick = x >= 0 && x < Width() && y >= 0 && y <= Height();
    if (groupIndex_ != 0 && doClick) SetDown(!down_);
    Invalidate();
    if (doClick) Click();
}

void TSpeedButton::Paint(QPainter& p)
{
    const QRect r = ClientRect();
    QWidget* w = widget_.data();
    const bool hot = w && w->underMouse() && Enabled();
    const bool sunken = pressed_ || down_;
    if (!transparent_ || (!flat_ && !sunken)) p.fillRect(r, ToQColor(Color()));
    if (!flat_) {
        QStyleOptionButton opt;
        if (w) opt.initFrom(w);
        opt.rect = r;
        opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, w);
    } else if (sunken || hot) {
        QRect fr = r;
        Frame3D(p, fr, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow, 1);
    }
    if (down_ && !pressed_) {
        // A button held down by its group shows a dotted face.
        p.fillRect(r.adjusted(2, 2, -2, -2), QBrush(ToQColor(clBtnHighlight), Qt::Dense4Pattern));
    }
    ButtonFace f;
    // shownGlyph_ goes through the same NumGlyphs split as the real glyph.
    f.glyph = glyph_->Empty() ? shownGlyph_ : glyph_->Image();
    f.numGlyphs = numGlyphs_;
    f.caption = GetText();
    f.font = Font()->ToQFont();
    f.textColor = ToQColor(Font()->Color());
    f.layout = layout_;
    f.margin = margin_;
    f.spacing = spacing_;
    // The order matters: disabled wins over everything, and a down button being pressed again
    // shows the Down image rather than Exclusive.
    f.state = !Enabled() ? ButtonFace::Disabled : pressed_ ? ButtonFace::Down : down_ ? ButtonFace::Exclusive : ButtonFace::Up;
    f.Paint(p, r, sunken ? QPoint(1, 1) : QPoint());
    TGraphicControl::Paint(p);
}
