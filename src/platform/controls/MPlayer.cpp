/*
 * Draws a row of media buttons and turns a left click on one of them into events; no device is
 * driven, and Open always throws. Shown lists the visible buttons, and both painting and hit
 * testing work from that list, so a click finds the button drawn there. A mouse release runs
 * through ButtonAt to PressButton, which raises OnClick and then OnPostClick.
 */
#include "MPlayer.h"
#include "ExtCtrls.h"  // Frame3D

#include <QPainter>
#include <QPainterPath>


static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

namespace {
// Shared by ButtonAt and Paint, which have to agree on it. Nine buttons take 252 pixels, one less
// than the initial width of 253.
constexpr int kButtonWidth = 28;
const TypeInfo* TypeMPBtnClickEvent()
{
    // DoDefault is marked as an answer: PressButton reads it back after the handler has run.
    static const TypeInfo* t = rtti::MakeEvent("EMPNotify", {{"Sender", "TObject"}, {"Button", "TMPBtnType"},
                                                             {"DoDefault", "Boolean", true}});
    return t;
}
const TypeInfo* TypeMPPostEvent()
{
    static const TypeInfo* t = rtti::MakeEvent("EMPPostNotify", {{"Sender", "TObject"}, {"Button", "TMPBtnType"}});
    return t;
}
// The default for all three button sets below. It stands ahead of the class definition so that it
// is initialised before it.
const TButtonSet kAll{mpbPlay, mpbPause, mpbStop, mpbNext, mpbPrev, mpbStep, mpbBack, mpbRecord, mpbEject};
} // namespace

VCL_DEFINE_CLASS(TMediaPlayer, TCustomControl, [](ClassBuilder<TMediaPlayer>& b) {
    using namespace controls;
    Publish(b, {"Anchors"});
    b.SetProp<&TMediaPlayer::ColoredButtons, &TMediaPlayer::SetColoredButtons>("ColoredButtons", kAll.Bits());
    Publish(b, {"Constraints", "Enabled"});
    b.SetProp<&TMediaPlayer::EnabledButtons, &TMediaPlayer::SetEnabledButtons>("EnabledButtons", kAll.Bits());
    Publish(b, {"Visible"});
    b.SetProp<&TMediaPlayer::VisibleButtons, &TMediaPlayer::SetVisibleButtons>("VisibleButtons", kAll.Bits());
    b.Bool<&TMediaPlayer::AutoEnable, &TMediaPlayer::SetAutoEnable>("AutoEnable", true);
    b.Bool<&TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen>("AutoOpen", false);
    b.Bool<&TMediaPlayer::AutoRewind, &TMediaPlayer::SetAutoRewind>("AutoRewind", true);
    b.Enum<&TMediaPlayer::DeviceType, &TMediaPlayer::SetDeviceType>("DeviceType", dtAutoSelect);
    b.Obj<&TMediaPlayer::Display, &TMediaPlayer::SetDisplay>("Display", VCL_CLASS_TYPE(TWinControl));
    b.Str<&TMediaPlayer::FileName, &TMediaPlayer::SetFileName>("FileName");
    Publish(b, {"ParentShowHint", "PopupMenu"});
    b.Bool<&TMediaPlayer::Shareable, &TMediaPlayer::SetShareable>("Shareable", false);
    Publish(b, {"ShowHint", "TabOrder", "TabStop"});
    // The inherited OnClick is published with a different signature, which also names the button
    // and carries DoDefault.
    b.Event<&TControl::OnClick>("OnClick", TypeMPBtnClickEvent());
    Publish(b, {"OnContextPopup", "OnEnter", "OnExit"});
    b.Event<&TMediaPlayer::OnNotify>("OnNotify");
    b.Event<&TMediaPlayer::OnPostClick>("OnPostClick", TypeMPPostEvent());
})

TMediaPlayer::TMediaPlayer(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csCaptureMouse, csOpaque, csDoubleClicks};
    SetColor(clBtnFace);
    SetBounds(0, 0, 253, 30);
}

// Hiding a button moves the later ones left, so the whole control is repainted.
void TMediaPlayer::SetVisibleButtons(TButtonSet s)
{
    visible_ = s;
    Invalidate();
}

void TMediaPlayer::Open()
{
    throw EInvalidOperation(QStringLiteral("Media playback is not available; cannot open '%1'").arg(fileName_));
}

void TMediaPlayer::Loaded()
{
    TCustomControl::Loaded();
    // AutoOpen would fail at every load; the file name stays for when playback exists.
}

// Walks the button type in order, so buttons appear in the order of the enumeration whatever way
// the set was built. It relies on the values from mpbPlay to mpbEject having no gaps.
std::vector<TMPBtnType> TMediaPlayer::Shown() const
{
    std::vector<TMPBtnType> out;
    for (int b = mpbPlay; b <= mpbEject; ++b)
        if (visible_.Contains(TMPBtnType(b))) out.push_back(TMPBtnType(b));
    return out;
}

int TMediaPlayer::ButtonAt(int x) const
{
    auto shown = Shown();
    int i = x / kButtonWidth;
    // x = 60 gives index 60 / 28 = 2, the third visible button, or -1 if only two are shown. The
    // test for x >= 0 is needed because division rounds towards zero: -5 / 28 is 0 and would hit
    // the first button.
    return x >= 0 && i < int(shown.size()) ? int(shown[size_t(i)]) : -1;
}

// Does nothing if the control or this button is disabled. Otherwise OnClick comes first and
// OnPostClick follows, whatever the handler put in DoDefault.
void TMediaPlayer::PressButton(TMPBtnType button)
{
    if (!Enabled() || !enabled_.Contains(button)) return;
    bool doDefault = true;
    if (OnClick) {
        QVariantList args{Sender(this), int(button), true};
        OnClick.Invoke(args);
        doDefault = args[2].toBool();
    }
    (void)doDefault;  // the default action would drive the device; there is none
    if (OnPostClick) OnPostClick.Call({Sender(this), int(button)});
}

void TMediaPlayer::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    int b = ButtonAt(x);
    // The place of the release decides the button. ButtonAt looks only at x, so the height is
    // tested here.
    if (button == mbLeft && b >= 0 && y >= 0 && y < Height()) PressButton(TMPBtnType(b));
}

// Paints the background, then for each visible button a raised frame and a symbol built as one
// path around the centre.
void TMediaPlayer::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(Color()));
    auto shown = Shown();
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < shown.size(); ++i) {
        QRect r(int(i) * kButtonWidth, 0, kButtonWidth, Height());
        // Frame3D is given a copy, so r stays the full button for the centre below.
        QRect frame = r;
        Frame3D(p, frame, clBtnHighlight, clBtnShadow, 1);
        const bool on = Enabled() && enabled_.Contains(shown[i]);
        // Disabled comes first and is grey even for a coloured button; then the coloured set, with
        // red for record and green for the rest; otherwise the text colour.
        QColor ink = !on ? ToQColor(clGrayText)
                         : colored_.Contains(shown[i]) ? QColor(shown[i] == mpbRecord ? Qt::darkRed : Qt::darkGreen)
                                                        : ToQColor(clBtnText);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Converted to QRectF because the centre of a QRect is rounded to whole pixels: a button
        // 28 wide has its middle at 14, but QRect gives 13.
        const QPointF c = QRectF(r).center();
        QPainterPath path;
        // Adds a triangle 8 wide and 10 high, moved by dx from the centre and pointing right or
        // left.
        auto tri = [&](double dx, bool right) {
            double x = c.x() + dx;
            if (right) { path.moveTo(x - 4, c.y() - 5); path.lineTo(x + 4, c.y()); path.lineTo(x - 4, c.y() + 5); }
            else { path.moveTo(x + 4, c.y() - 5); path.lineTo(x - 4, c.y()); path.lineTo(x + 4, c.y() + 5); }
            path.closeSubpath();
        };
        switch (shown[i]) {
        case mpbPlay: tri(0, true); break;
        case mpbPause: path.addRect(c.x() - 5, c.y() - 5, 3, 10); path.addRect(c.x() + 2, c.y() - 5, 3, 10); break;
        case mpbStop: path.addRect(c.x() - 5, c.y() - 5, 10, 10); break;
        // The triangle covers -6 to 2 from the centre and the bar 3 to 5, which leaves a gap of
        // one pixel; mpbPrev is its mirror image.
        case mpbNext: tri(-2, true); path.addRect(c.x() + 3, c.y() - 5, 2, 10); break;
        case mpbPrev: tri(2, false); path.addRect(c.x() - 5, c.y() - 5, 2, 10); break;
        case mpbStep: tri(-3, true); tri(3, true); break;
        case mpbBack: tri(-3, false); tri(3, false); break;
        case mpbRecord: path.addEllipse(c, 5, 5); break;
        case mpbEject: path.moveTo(c.x() - 5, c.y() + 1); path.lineTo(c.x(), c.y() - 5); path.lineTo(c.x() + 5, c.y() + 1);
            path.closeSubpath(); path.addRect(c.x() - 5, c.y() + 3, 10, 2); break;
        }
        p.drawPath(path);
    }
}
