#pragma once
// TGrabHandle: one of the eight 5 x 5 squares around the single selected control.
#include "platform/controls/Controls.h"

class TRTDesigner;

class TGrabHandle : public TCustomControl {
    VCL_DECLARE_CLASS(TGrabHandle)
public:
    explicit TGrabHandle(TComponent* owner);
    TGrabHandle(TRTDesigner* designer, int position);

    TRTDesigner* Designer() const { return designer_; }
    int Position() const { return position_; }
    TControl* Attached() const { return attached_; }
    void Attach(TControl* c) { attached_ = c; }
    // Puts the handle at its place around the attached control.
    void Reposition();
    void Paint(QPainter& p) override;

private:
    TRTDesigner* designer_ = nullptr;
    int position_ = 0;  // 0 top-left, then clockwise to 7 left
    TControl* attached_ = nullptr;
};
