#pragma once
// The page button users place on their forms: a bitmap button that brings a
// chosen tab sheet of a page control to the front when clicked.
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"

class TBotaoActivePage : public TBitBtn {
    VCL_DECLARE_CLASS(TBotaoActivePage)
public:
    using TBitBtn::TBitBtn;

    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* p);
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* t);

    // Shows ActivePage on PageControl; nothing else (no OnClick, no modal result).
    void Click() override;

private:
    TPageControl* pageControl_ = nullptr;
    TTabSheet* activePage_ = nullptr;
};
