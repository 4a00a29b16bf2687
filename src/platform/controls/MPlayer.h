#pragma once
// The media player: a stand-in that keeps its properties and shows its button
// strip, but plays nothing (there is no media device layer here). Its buttons
// still raise OnClick and OnPostClick so forms that react to them keep working.
#include "Controls.h"

VCL_ENUM_NAMED(TMPBtnType, "btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject",
               mpbPlay, mpbPause, mpbStop, mpbNext, mpbPrev, mpbStep, mpbBack, mpbRecord, mpbEject)
VCL_SET(TButtonSet, TMPBtnType)
VCL_ENUM(TMPDeviceTypes, dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther,
         dtOverlay, dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio)

class TMediaPlayer : public TCustomControl {
    VCL_DECLARE_CLASS(TMediaPlayer)
public:
    explicit TMediaPlayer(TComponent* owner);
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& f) { fileName_ = f; }
    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool v) { autoOpen_ = v; }
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool v) { autoEnable_ = v; }
    bool AutoRewind() const { return autoRewind_; }
    void SetAutoRewind(bool v) { autoRewind_ = v; }
    TButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TButtonSet s);
    TButtonSet EnabledButtons() const { return enabled_; }
    void SetEnabledButtons(TButtonSet s) { enabled_ = s; Invalidate(); }
    TButtonSet ColoredButtons() const { return colored_; }
    void SetColoredButtons(TButtonSet s) { colored_ = s; Invalidate(); }
    TMPDeviceTypes DeviceType() const { return deviceType_; }
    void SetDeviceType(TMPDeviceTypes t) { deviceType_ = t; }
    TWinControl* Display() const { return display_; }
    void SetDisplay(TWinControl* d) { SetReference(display_, d); }
    bool Shareable() const { return shareable_; }
    void SetShareable(bool v) { shareable_ = v; }
    MethodRef OnNotify, OnPostClick;

    // Opening always fails: there is nothing here to play the file with.
    void Open();
    // A press of one of the strip's buttons: OnClick (which may cancel), then OnPostClick.
    void PressButton(TMPBtnType button);
    int ButtonAt(int x) const;  // -1 between or beyond buttons
    void Paint(QPainter& p) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool ClickFromMouse() const override { return false; }
    void Loaded() override;

private:
    std::vector<TMPBtnType> Shown() const;
    QString fileName_;
    bool autoOpen_ = false, autoEnable_ = true, autoRewind_ = true, shareable_ = false;
    TButtonSet visible_{mpbPlay, mpbPause, mpbStop, mpbNext, mpbPrev, mpbStep, mpbBack, mpbRecord, mpbEject};
    TButtonSet enabled_ = visible_, colored_ = visible_;
    TMPDeviceTypes deviceType_ = dtAutoSelect;
    TWinControl* display_ = nullptr;
};
