#pragma once
// A transparent widget over the base control on which the engine draws what
// the original drew straight onto the screen: the XOR outlines of a drag (an
// outline drawn twice is gone) and the corner marks of a multiple selection.
// It takes no mouse input and changes no control.
#include <QWidget>
#include <vector>

class TRTDesigner;

class DesignOverlay : public QWidget {
public:
    DesignOverlay(TRTDesigner* designer, QWidget* parent);
    // Draws an outline, or removes it when the same one is already drawn.
    void ToggleRect(const QRect& r);
    // A dotted frame from a corner, as two polylines; drawing the same again removes it.
    void ToggleFrame(const QRect& r);
    void ClearOutlines();
    const std::vector<QRect>& Rects() const { return rects_; }
    const std::vector<QRect>& Frames() const { return frames_; }
    // Stays the topmost child of the base control and covers it.
    void KeepOnTop();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TRTDesigner* designer_;
    std::vector<QRect> rects_;
    std::vector<QRect> frames_;
};
