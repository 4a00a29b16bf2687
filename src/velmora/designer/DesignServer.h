#pragma once
// TDesignServer: the one application-wide filter in front of event dispatch. It
// sees every mouse, keyboard and paint event before its target widget and hands
// it to the designer engines that want it; an engine that handles an event
// swallows it, so the designed control never sees it.
#include "platform/rtti/Component.h"

#include <QPoint>
#include <memory>
#include <vector>

class QEvent;
class QObject;
class QWidget;
class TRTDesigner;
class TControl;

// The input messages the engines work on, mapped from Qt events.
enum class DesignMsg {
    None, Paint, MouseMove,
    LButtonDown, LButtonUp, LButtonDblClk,
    RButtonDown, RButtonUp, RButtonDblClk,
    MButtonDown, MButtonUp, MButtonDblClk,
    KeyDown, KeyUp
};

struct DesignMessage {
    DesignMsg kind = DesignMsg::None;
    QObject* target = nullptr;
    QEvent* event = nullptr;
    QPoint screenPos;          // the cursor, in screen coordinates
    qint64 shift = 0;          // TShiftState bits: Shift, Alt, Ctrl and the buttons held
    int key = 0;               // virtual-key code of a key message
    bool IsPress() const;      // a button press or double-click of any button
};

class TDesignServer : public TComponent {
    VCL_DECLARE_CLASS(TDesignServer)
public:
    explicit TDesignServer(TComponent* owner);
    ~TDesignServer() override;

    // The process's server, made with the first engine (the application must exist).
    static TDesignServer* Instance();
    static bool Exists();

    void RegisterDesigner(TRTDesigner* e);
    void UnregisterDesigner(TRTDesigner* e);
    const std::vector<TRTDesigner*>& Designers() const { return designers_; }

    // Puts the filter in front of every other application-wide filter again.
    void HookApplication();

    // The routing of one message; returns true when it was handled (swallowed).
    bool Route(DesignMessage& msg);
    void ApplicationActivated();
    void ApplicationDeactivated();

    // The last cursor position seen on a mouse event (key messages use it).
    QPoint CursorPos() const;
    // The control under a screen point, disabled ones included; descends through
    // the children's screen bounds without testing visibility.
    static TControl* ControlAtScreen(const QPoint& screenPos);

    // OnMessage (Sender, var Msg: the event's type number, var Handled).
    MethodRef OnActivate, OnDeactivate, OnMessage;

private:
    class Filter;
    bool Filtered(QObject* obj, QEvent* e);
    bool IsDesignedWidget(QWidget* w) const;  // part of a control an engine designs now
    std::unique_ptr<Filter> filter_;
    std::vector<TRTDesigner*> designers_;
    // The same input is offered again to each parent that ignores it; the
    // engines must see it once.
    qint64 lastMouseStamp_ = -1;
    int lastMouseType_ = 0;
    QPoint lastMousePos_;
    const QEvent* lastKey_ = nullptr;
    int lastKeyType_ = 0;
};
