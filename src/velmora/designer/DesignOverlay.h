#pragma once
// A transparent widget over the base control on which the engine draws what
// the original drew straight onto the screen: the XOR outlines of a drag (an
// outline drawn twice is gone) and the corner marks of a multiple selection.
// It takes no mouse input and changes no control.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

class TRTDesigner;

// The base control's grid while it is designed: a dot every GridX x GridY
// pixels, beneath every control (the overlay keeps it the lowest child).
class DesignGrid : public QWidget {
public:
    DesignGrid(TRTDesigner* designer, QWidget* parent);
    void KeepAtBottom();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TRTDesigner* designer_;
    QPixmap tile_;
    QSize tileStep_;
    QRgb tileColour_ = 0;
};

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
    // Stays the topmost child of the base control and covers it (and keeps
    // the grid the lowest).
    void KeepOnTop();
    // The grid shows while the engine designs its base control.
    void ShowGrid(bool show);
    DesignGrid* Grid() const { return grid_; }
    ~DesignOverlay() override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TRTDesigner* designer_;
    std::vector<QRect> rects_;
    std::vector<QRect> frames_;
    QPointer<DesignGrid> grid_;
};
