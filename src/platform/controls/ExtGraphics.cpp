// Images, shapes, bevels, paint boxes and the timer.
#include "Canvas.h"
#include "ApplicationEvents.h"
#include "ExtCtrls.h"

#include <QPainter>
#include <QTimer>

namespace {
// Draws the outline around r with the caller's painter. The pen and brush changes sit between save
// and restore, so whatever the caller paints next keeps its own settings.
void DesignFrame(QPainter& p, const QRect& r)
{
    // Controls that may be invisible on their own show a dashed outline while designed.
    p.save();
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // QPainter draws a one-pixel outline one pixel past a rectangle's width and height. A 105 by
    // 105 area is therefore passed as 104 by 104, which puts the right and bottom edges on pixel
    // 104, still inside the control.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}
} // namespace

// ----- TImage ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TImage, TGraphicControl, [](ClassBuilder<TImage>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "AutoSize"});
    b.Bool<&TImage::Center, &TImage::SetCenter>("Center", false);
    Publish(b, {"Constraints", "DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Bool<&TImage::IncrementalDisplay, &TImage::SetIncrementalDisplay>("IncrementalDisplay", false);
    Publish(b, {"ParentShowHint"});
    b.Obj<&TImage::Picture, &TImage::SetPicture>("Picture", VCL_CLASS_TYPE(TPicture));
    Publish(b, {"PopupMenu"});
    b.Bool<&TImage::Proportional, &TImage::SetProportional>("Proportional", false);
    Publish(b, {"ShowHint"});
    b.Bool<&TImage::Stretch, &TImage::SetStretch>("Stretch", false);
    b.Bool<&TImage::Transparent, &TImage::SetTransparent>("Transparent", false);
    Publish(b, {"Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    b.Event<&TImage::OnProgress>("OnProgress");
    Publish(b, {"OnStartDrag"});
})

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture)
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 105, 105);
    // The picture can change without going through a setter of this class, so resizing and
    // repainting hang on its change event. The size is settled first, so the repaint is asked for
    // with the final bounds.
    picture_->OnChange = [this] {
        AdjustSize();
        Invalidate();
    };
}

// The handler captures this. Clearing it first means a change raised while the picture is torn
// down cannot call into a half-destroyed control.
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::AdjustSize()
{
    // An empty picture has no size to take over, so the control keeps its bounds. Nothing is
    // resized while loading either, which leaves the bounds being read from the form alone.
    if (!autoSize_ || IsLoading() || picture_->Empty()) return;
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

// Works out where Paint puts the picture, in client coordinates. With Proportional and Center set,
// a 200 by 100 picture in a 105 by 105 control has aspect 2, becomes 105 by 52, and is moved down
// by (105 - 52) / 2 = 26.
QRect TImage::DestRect() const
{
    int w = picture_->Width(), h = picture_->Height();
    const int cw = ClientWidth(), ch = ClientHeight();
    // Proportional alone only shrinks: a picture that already fits keeps its own size. With
    // Stretch also set, a small picture is enlarged too.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // The zero checks keep the aspect division below from dividing by zero or giving an aspect
        // of zero.
        if (proportional_ && w > 0 && h > 0) {
            const double aspect = double(w) / h;
            if (w > h) {
                w = cw;
                h = int(cw / aspect);
                // Fitting the longer side is not enough when the control is even flatter than the
                // picture. A 200 by 100 picture in a 300 by 100 control first gets 300 by 150,
                // then is refitted by height to 200 by 100.
                if (h > ch) { h = ch; w = int(ch * aspect); }
            } else {
                h = ch;
                w = int(ch * aspect);
                // The same correction for tall or square pictures: 100 by 200 in a 50 by 200
                // control first keeps 100 by 200, then becomes 50 by 100.
                if (w > cw) { w = cw; h = int(cw / aspect); }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    QRect r(0, 0, w, h);
    // The offset goes negative when the picture is larger than the control, so its middle part
    // shows instead of its top-left corner. A width of 205 in 105 gives -50.
    if (center_) r.translate((cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint(QPainter& p)
{
    if (ShowsDesignOutline()) DesignFrame(p, ClientRect());
    if (picture_->Empty()) return;
    QImage img = picture_->Image();
    // An image that brings its own alpha channel is drawn with it; the colour mask is for images
    // without one.
    if (transparent_ && !img.hasAlphaChannel()) {
        // The bottom-left pixel's colour is the background of a bitmap.
        QImage mask = img.createMaskFromColor(img.pixel(0, img.height() - 1), Qt::MaskOutColor);
        // The mask was taken from the unconverted image. Pixels of the background colour are
        // transparent in it, and setAlphaChannel carries that over to the converted copy. The
        // picture itself is not changed.
        img = img.convertToFormat(QImage::Format_ARGB32);
        img.setAlphaChannel(mask);
    }
    p.drawImage(DestRect(), img);
}

// ----- TShape ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TShape, TGraphicControl, [](ClassBuilder<TShape>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Obj<&TShape::Brush, &TShape::SetBrush>("Brush", VCL_CLASS_TYPE(TBrush));
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled", "Constraints", "ParentShowHint"});
    b.Obj<&TShape::Pen, &TShape::SetPen>("Pen", VCL_CLASS_TYPE(TPen));
    b.Enum<&TShape::Shape, &TShape::SetShape>("Shape", stRectangle);
    Publish(b, {"ShowHint", "Visible", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown",
                "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TShape::TShape(TComponent* owner) : TGraphicControl(owner), pen_(new TPen), brush_(new TBrush)
{
    controlStyle_ = controlStyle_ + TControlStyle{csReplicatable};
    SetBounds(0, 0, 65, 65);
    // Code can alter the pen or brush through the objects that Pen and Brush return, without
    // calling SetPen or SetBrush. These handlers make such changes repaint too.
    pen_->OnChange = [this] { Invalidate(); };
    brush_->OnChange = [this] { Invalidate(); };
}

TShape::~TShape()
{
    pen_->OnChange = nullptr;
    brush_->OnChange = nullptr;
}

// Draws through the control's canvas rather than the painter directly. The canvas is bound to p
// between Begin and End, so a new path through this method must still reach End.
void TShape::Paint(QPainter& p)
{
    TCanvas* c = Canvas();
    c->Begin(&p);
    c->Pen()->Assign(pen_.get());
    c->Brush()->Assign(brush_.get());
    const int pw = pen_->Width();
    // A wide pen is centred on the outline, so the shape is inset by half its width. A 65-pixel
    // control with a pen of 5 gets x = 2 and w = 61, and the outline stays within the bounds.
    int x = pw / 2, y = x;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    // A pen of width 0 would otherwise make the shape one pixel too large. In a 65-pixel control w
    // drops from 66 to 65, the same as for a pen of 1.
    if (pw == 0) { --w; --h; }
    const int s = std::min(w, h);
    // The equal-sided shapes take the shorter side and are centred along the longer one. With w =
    // 61 and h = 41 the side is 41 and x moves right by 10.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    // The canvas calls take left, top, right and bottom, not a size. The corner rounding follows
    // the shorter side: for s = 65 both corner values are 16.
    switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
    }
    c->End();
}

// ----- TBevel ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TBevel, TGraphicControl, [](ClassBuilder<TBevel>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Constraints", "ParentShowHint"});
    b.Enum<&TBevel::Shape, &TBevel::SetShape>("Shape", bsBox);
    Publish(b, {"ShowHint"});
    b.Enum<&TBevel::Style, &TBevel::SetStyle>("Style", bsLowered);
    Publish(b, {"Visible"});
})

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ = controlStyle_ + TControlStyle{csReplicatable};
    SetBounds(0, 0, 50, 50);
}

void TBevel::Paint(QPainter& p)
{
    // c1 is used for the upper or left line and c2 for the lower or right one. Lowered puts the
    // shadow first and raised swaps the two, so the drawing code below needs no test of the style.
    QColor c1 = ToQColor(style_ == bsLowered ? clBtnShadow : clBtnHighlight);
    QColor c2 = ToQColor(style_ == bsLowered ? clBtnHighlight : clBtnShadow);
    const int w = Width(), h = Height();
    auto line = [&](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    // Top-left edges in the first colour, bottom-right in the second.
    auto rect = [&](const QColor& a, const QColor& b, QRect r) {
        // QRect's right() and bottom() are the last pixels inside the rectangle, so a box of width
        // w ends at w - 1 and needs no further adjustment.
        line(a, r.left(), r.bottom(), r.left(), r.top());
        line(a, r.left(), r.top(), r.right(), r.top());
        line(b, r.right(), r.top(), r.right(), r.bottom());
        line(b, r.right(), r.bottom(), r.left(), r.bottom());
    };
    switch (shape_) {
    case bsBox: rect(c1, c2, QRect(0, 0, w, h)); break;
    // Two one-colour rectangles, shifted by one pixel, make an etched frame. They cross at two
    // points, (1, 48) and (48, 1) in a 50 by 50 bevel. The c1 rectangle is drawn last and wins
    // there, so swapping the calls changes those pixels.
    case bsFrame:
        rect(c2, c2, QRect(1, 1, w - 1, h - 1));
        rect(c1, c1, QRect(0, 0, w - 1, h - 1));
        break;
    // The line shapes are two pixels thick, one in each colour, and lie against the named edge:
    // rows 0 and 1 here, rows h - 2 and h - 1 for the bottom.
    case bsTopLine: line(c1, 0, 0, w - 1, 0); line(c2, 0, 1, w - 1, 1); break;
    case bsBottomLine: line(c1, 0, h - 2, w - 1, h - 2); line(c2, 0, h - 1, w - 1, h - 1); break;
    case bsLeftLine: line(c1, 0, 0, 0, h - 1); line(c2, 1, 0, 1, h - 1); break;
    case bsRightLine: line(c1, w - 2, 0, w - 2, h - 1); line(c2, w - 1, 0, w - 1, h - 1); break;
    // A spacer has no drawing of its own; the outline is there so it can be found while designing.
    case bsSpacer:
        if (ShowsDesignOutline()) DesignFrame(p, ClientRect());
        break;
    }
}

// ----- TPaintBox ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TPaintBox, TGraphicControl, [](ClassBuilder<TPaintBox>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Color", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled",
                "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Visible",
                "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    b.Event<&TGraphicControl::OnPaint>("OnPaint");
    Publish(b, {"OnStartDrag"});
})

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ = controlStyle_ + TControlStyle{csReplicatable};
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint(QPainter& p)
{
    if (ShowsDesignOutline()) DesignFrame(p, ClientRect());
    // The brush is set back to the control's colour before each inherited paint, so a colour left
    // on it by earlier drawing does not carry over.
    Canvas()->Brush()->SetColor(Color());
    TGraphicControl::Paint(p);
}

// ----- TTimer ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TTimer, TComponent, [](ClassBuilder<TTimer>& b) {
    b.Bool<&TTimer::Enabled, &TTimer::SetEnabled>("Enabled", true);
    b.Ord<&TTimer::Interval, &TTimer::SetInterval>("Interval", rtti::TypeCardinal(), 1000);
    b.Event<&TTimer::OnTimer>("OnTimer");
})

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(new QTimer)
{
    // The QTimer is also the context object of the connection, so the link ends with it and the
    // lambda is not called through a timer that has gone.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), Guarded([this] {
        // A designed form's timers do not run their handlers.
        if (OnTimer && !IsDesigning()) OnTimer.Call({QVariant::fromValue<TObject*>(this)});
    }));
    // Applies the initial field values at once; the setters skip values equal to these and would
    // not start the timer for them.
    UpdateTimer();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool v)
{
    // Setting the same value again must not reach UpdateTimer, which would restart the current
    // period from zero.
    if (v == enabled_) return;
    enabled_ = v;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t v)
{
    if (v == interval_) return;
    interval_ = v;
    UpdateTimer();
}

// Values read from a form reach the setters while IsLoading() holds, and UpdateTimer then starts
// nothing. The inherited call comes first so that the loading state can end before the timer is
// updated again.
void TTimer::Loaded()
{
    TComponent::Loaded();
    UpdateTimer();
}

// The one place that starts or stops the QTimer. It stops first, so any change of Enabled or
// Interval begins a full new period.
void TTimer::UpdateTimer()
{
    timer_->stop();
    // An interval of 0 means off here, whereas a QTimer with 0 would fire on each pass of the
    // event loop. QTimer takes an int, so 3000000000 is cut to 2147483647 instead of turning
    // negative.
    if (enabled_ && interval_ > 0 && !IsLoading()) timer_->start(int(std::min<uint32_t>(interval_, INT32_MAX)));
}

// Reports the QTimer's state, not the Enabled property: an enabled timer with interval 0 is not
// running, while one on a designed form is, although its handler is held back.
bool TTimer::Running() const { return timer_->isActive(); }
