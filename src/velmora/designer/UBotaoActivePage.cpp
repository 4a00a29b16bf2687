#include "UBotaoActivePage.h"

VCL_DEFINE_CLASS(TBotaoActivePage, TBitBtn, [](ClassBuilder<TBotaoActivePage>& b) {
    b.Obj<&TBotaoActivePage::PageControl, &TBotaoActivePage::SetPageControl>("PageControl",
                                                                           VCL_CLASS_TYPE(TPageControl));
    b.Obj<&TBotaoActivePage::ActivePage, &TBotaoActivePage::SetActivePage>("ActivePage", VCL_CLASS_TYPE(TTabSheet));
})

// Free notification clears a reference whose component is freed, so a deleted
// page control or sheet never leaves the button pointing at freed memory.
void TBotaoActivePage::SetPageControl(TPageControl* p) { SetReference(pageControl_, p); }
void TBotaoActivePage::SetActivePage(TTabSheet* t) { SetReference(activePage_, t); }

void TBotaoActivePage::Click()
{
    if (pageControl_) pageControl_->SetActivePage(activePage_);
}
