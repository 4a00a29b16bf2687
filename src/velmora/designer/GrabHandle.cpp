// The grab handles and the overlay the engine draws its outlines and marks on.
#include "GrabHandle.h"
#include "DesignOverlay.h"
#include "RTDesigner.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
// The palette PaintSquare needs. Grab handles and selection marks each pick theirs from the same
// grab handle kind, so one designer setting changes both.
struct Colours { TColor fill, upperLeft, lowerRight; };

Colours HandleColours(TGrabHandleKind k)
{
    switch (k) {
    case gkClassic: return {clBlack, clBlack, clBlack};
    case gk3D: return {clBtnFace, clBtnHighlight, clBtnShadow};
    default: return {clWhite, clBlack, clBlack};
    }
}

// Differs from HandleColours only for gkClassic, where grey in place of black tells the marks of a
// multiple selection from the handles.
Colours MarkColours(TGrabHandleKind k)
{
    switch (k) {
    case gkClassic: return {clGray, clGray, clGray};
    case gk3D: return {clBtnFace, clBtnHighlight, clBtnShadow};
    default: return {clWhite, clBlack, clBlack};
    }
}

// A filled square with a one-pixel three-dimensional frame.
void PaintSquare(QPainter& p, const QRect& r, const Colours& c)
{
    p.fillRect(r, ToQColor(c.fill));
    p.setPen(ToQColor(c.upperLeft));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the upper-left pair, so the top-right and bottom-left corner pixels, which both
    // pairs cover, end up in the lowerRight colour.
    p.setPen(ToQColor(c.lowerRight));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

VCL_DEFINE_CLASS(TGrabHandle, TCustomControl, NoProperties<TGrabHandle>)

TGrabHandle::TGrabHandle(TComponent* owner) : TCustomControl(owner) {}

// The position runs clockwise from 0 at the top-left corner to 7 at the middle of the left side.
// It indexes the cursor table unchecked, so it must stay in that range. Opposite handles share a
// cursor.
TGrabHandle::TGrabHandle(TRTDesigner* designer, int position)
    : TCustomControl(designer), designer_(designer), position_(position)
{
    static const TCursor cursors[8] = {crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE,
                                       crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};
    SetVisible(false);
    SetBounds(0, 0, 5, 5);
    SetCursor(cursors[position]);
}

// Centres the 5-pixel square on the edge pixels of the attached control. For a control at 10,20
// sized 101x51, position 4 gives 108,68, whose middle pixel 110,70 is the control's last one.
// Position 1 gives x = 58, with its middle at 60, halfway along the top.
void TGrabHandle::Reposition()
{
    if (!designer_ || designer_->destroying_ || !attached_) return;
    const int L = attached_->Left(), T = attached_->Top(), W = attached_->Width(), H = attached_->Height();
    int x = 0, y = 0;
    switch (position_) {
    case 0: x = L - 2; y = T - 2; break;
    case 1: x = L + (W - 5) / 2; y = T - 2; break;
    case 2: x = L + W - 3; y = T - 2; break;
    case 3: x = L + W - 3; y = T + (H - 5) / 2; break;
    case 4: x = L + W - 3; y = T + H - 3; break;
    case 5: x = L + (W - 5) / 2; y = T + H - 3; break;
    case 6: x = L - 2; y = T + H - 3; break;
    default: x = L - 2; y = T + (H - 5) / 2; break;
    }
    SetBounds(x, y, 5, 5);
    Invalidate();
}

void TGrabHandle::Paint(QPainter& p)
{
    const TGrabHandleKind kind = designer_ ? designer_->GrabHandleKind() : gkHighContrast;
    PaintSquare(p, QRect(0, 0, Width(), Height()), HandleColours(kind));
}

// ----- DesignOverlay ------------------------------------------------------------------

DesignOverlay::DesignOverlay(TRTDesigner* designer, QWidget* parent) : QWidget(parent), designer_(designer)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    show();
}

// The pixels an outline can touch: a band around its edges. Repainting only
// the band keeps the controls beneath the inside of a big outline (a frame over
// the whole form) from repainting on every pointer move.
static QRegion OutlineBand(const QRect& r)
{
    // A drag up or to the left can give negative sizes, hence the normalizing. A 100x60 outline
    // yields a 104x64 region less its inner 94x54; one of 6 pixels or less on either side is
    // repainted whole.
    const QRect n = r.normalized();
    QRegion band(n.adjusted(-2, -2, 2, 2));
    if (n.width() > 6 && n.height() > 6) band -= QRegion(n.adjusted(3, 3, -3, -3));
    return band;
}

// Outlines live in a list that paintEvent redraws, so toggling edits the list and not the pixels.
// The match is exact: removing an outline takes the very same rectangle that added it.
void DesignOverlay::ToggleRect(const QRect& r)
{
    auto it = std::find(rects_.begin(), rects_.end(), r);
    if (it != rects_.end()) rects_.erase(it);
    else rects_.push_back(r);
    KeepOnTop();
    update(OutlineBand(r));
}

void DesignOverlay::ToggleFrame(const QRect& r)
{
    if (r.width() == 0 && r.height() == 0) return;  // a frame of no size draws nothing
    auto it = std::find(frames_.begin(), frames_.end(), r);
    if (it != frames_.end()) frames_.erase(it);
    else frames_.push_back(r);
    KeepOnTop();
    update(OutlineBand(r));
}

void DesignOverlay::ClearOutlines()
{
    if (rects_.empty() && frames_.empty()) return;
    rects_.clear();
    frames_.clear();
    update();
}

// The grid is a child of the overlay's parent, not of the overlay, so it has to be deleted here.
// The QPointer is already null if the parent destroyed the grid first.
DesignOverlay::~DesignOverlay()
{
    if (grid_) delete grid_.data();
}

// The grid is created on the first show and afterwards only hidden or shown again; hiding before
// that does nothing.
void DesignOverlay::ShowGrid(bool show)
{
    if (show && !grid_ && parentWidget()) grid_ = new DesignGrid(designer_, parentWidget());
    if (!grid_) return;
    grid_->setVisible(show);
    if (show) grid_->KeepAtBottom();
}

void DesignOverlay::KeepOnTop()
{
    QWidget* p = parentWidget();
    if (!p) return;
    if (grid_ && grid_->isVisible()) grid_->KeepAtBottom();
    if (geometry() != p->rect()) setGeometry(p->rect());
    const auto kids = p->children();
    // The last widget among the children is the topmost. Raising only when that is another widget
    // avoids needless restacking, as this runs on every toggle.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if ((*it)->isWidgetType()) {
            if (*it != this) raise();
            break;
        }
}

// ----- DesignGrid ---------------------------------------------------------------------

DesignGrid::DesignGrid(TRTDesigner* designer, QWidget* parent) : QWidget(parent), designer_(designer)
{
    setObjectName(QStringLiteral("DesignGrid"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    lower();
}

void DesignGrid::KeepAtBottom()
{
    QWidget* p = parentWidget();
    if (!p) return;
    if (geometry() != p->rect()) setGeometry(p->rect());
    for (QObject* o : p->children())
        if (o->isWidgetType()) {
            // Lowering reorders the child list being walked, so the loop must end right after it.
            if (o != this) lower();
            break;
        }
}

void DesignGrid::paintEvent(QPaintEvent* e)
{
    // At least 2 pixels each way, so a grid size of 0 or 1 gives neither an empty tile nor a solid
    // surface.
    const QSize step(std::max(2, designer_->GridX), std::max(2, designer_->GridY));
    // A dot a little darker than the surface's own colour: seen, never loud.
    const QColor fundo = parentWidget() ? parentWidget()->palette().color(parentWidget()->backgroundRole())
                                        : palette().color(QPalette::Window);
    const QColor ponto = fundo.lightness() > 96 ? fundo.darker(150) : fundo.lighter(170);
    // The tile holds one dot in its corner and is rebuilt only when the step or the dot colour
    // changes.
    if (tile_.isNull() || tileStep_ != step || tileColour_ != ponto.rgba()) {
        tile_ = QPixmap(step);
        tile_.fill(Qt::transparent);
        QPainter tp(&tile_);
        tp.setPen(ponto);
        tp.drawPoint(0, 0);
        tileStep_ = step;
        tileColour_ = ponto.rgba();
    }
    QPainter p(this);
    p.fillRect(e->rect(), QBrush(tile_));
}

void DesignOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Colours mark = MarkColours(designer_->GrabHandleKind());
    // Marks come before the switch to XOR because they must cover what lies beneath, not mix with
    // it.
    for (const QRect& r : designer_->MarkRects()) PaintSquare(p, r, mark);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setBrush(Qt::NoBrush);
    // Moving and sizing: a 2-pixel grey pen inside the rectangle.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    for (const QRect& r : rects_) {
        const QRect n = r.normalized();
        // The pen straddles its path, so the path is inset by one pixel: for x = 10 and width 100
        // it runs from 11 to 109, and the strokes fill pixels 10-11 and 108-109.
        p.drawRect(QRectF(n.x() + 1, n.y() + 1, std::max(0, n.width() - 2), std::max(0, n.height() - 2)));
    }
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    for (const QRect& r : frames_) p.drawRect(r.normalized());
}
