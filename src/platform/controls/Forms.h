#pragma once
// Forms, the application object and the screen.
#include "Controls.h"
#include "Menus.h"

#include <QEventLoop>
#include <functional>

class TCustomForm : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomForm)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    void BeforeDestruction() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons b) { borderIcons_ = b; ApplyWindowFlags(); }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState s);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* m);
    TWinControl* ActiveControl() const;  // the focused control, else the one asked for
    void SetActiveControl(TWinControl* c);
    // The control asked for (by a form file, the inspector or code): what the
    // form stores. Focus moving on its own never changes a stored form.
    TWinControl* DeclaredActiveControl() const { return pendingActive_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r);
    bool Active() const;

    bool oldCreateOrder = false;
    bool scaled = true;
    int pixelsPerInch = 96;
    int textHeight = 13;
    QString helpFile;

    MethodRef OnActivate, OnClose, OnCloseQuery, OnCreate, OnDeactivate, OnDestroy, OnHide, OnPaint, OnShow;

    void Show();
    void Hide() { SetVisible(false); }
    // Runs the form modally until ModalResult is set or it closes; returns ModalResult.
    virtual TModalResult ShowModal();
    void Close();
    bool CloseQuery();
    void Release();  // frees the form once the current event is done
    void BringWindowToFront();

    void SetVisible(bool v) override;
    void SetBounds(int left, int top, int width, int height) override;
    QPoint ClientOrigin() const override;
    bool WantsKeyPreview() const override { return keyPreview_; }
    void Paint(QPainter& p) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;
    bool ClickFromMouse() const override { return true; }

    // Called by the form's widget.
    void WidgetShown();
    void WidgetHidden();
    void WidgetActivated(bool active);
    void WidgetGeometryChanged();
    bool WidgetCloseRequested();  // true when the window may close

    static TCustomForm* GetParentForm(const TControl* c);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyText() override;
    void ApplyGeometry() override;
    void DoCreate();
    void ApplyWindowFlags();

private:
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool created_ = false;
    bool releasing_ = false;
    TWinControl* pendingActive_ = nullptr;
};

class TForm : public TCustomForm {
    VCL_DECLARE_CLASS(TForm)
public:
    using TCustomForm::TCustomForm;
};

class TApplication : public TComponent {
    VCL_DECLARE_CLASS(TApplication)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    QString Title() const;
    void SetTitle(const QString& t);
    QString ExeName() const;
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* f) { mainForm_ = f; }
    // Creates a form owned by the application; the first one becomes the main form.
    template <class F> F* CreateForm()
    {
        auto* f = new F(this);
        if (!mainForm_) mainForm_ = f;
        return f;
    }
    void AdoptForm(TCustomForm* f) { if (!mainForm_) mainForm_ = f; }

    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor c);
    int HintPause() const { return hintPause_; }
    void SetHintPause(int ms) { hintPause_ = ms; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int ms) { hintShortPause_ = ms; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    bool Active() const;

    void ProcessMessages();
    int Run();  // the message loop; shows the main form first
    void Terminate();
    bool Terminated() const { return terminated_; }
    void HandleException(const std::exception& e);
    std::function<void(const QString& message)> ShowExceptionRoutine;  // replaceable for tests

    // The hook that sees every event before its target does: return true to
    // swallow it. Several hooks may be installed; each gets a handle.
    using MessageHook = std::function<bool(QObject* target, QEvent* event)>;
    int AddMessageHook(MessageHook hook);
    void RemoveMessageHook(int handle);
    std::function<void()> OnActivate, OnDeactivate, OnIdle;

private:
    class Filter;
    friend class Filter;
    QString title_;
    TCustomForm* mainForm_ = nullptr;
    TColor hintColor_ = clInfoBk;
    int hintPause_ = 500, hintHidePause_ = 2500, hintShortPause_ = 50;
    bool showHint_ = true;
    bool terminated_ = false;
    std::unique_ptr<Filter> filter_;
    std::vector<std::pair<int, MessageHook>> hooks_;
    int nextHook_ = 1;
};

class TScreen : public TComponent {
    VCL_DECLARE_CLASS(TScreen)
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return 96; }
    QRect WorkAreaRect() const;
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    int FormCount() const;
    TCustomForm* Forms(int index) const;
    QStringList Fonts() const;

private:
    TCursor cursor_ = crDefault;
};

// The global objects, as Pascal code knows them.
extern TApplication* Application;
extern TScreen* Screen;
// Makes Application and Screen; the QApplication must exist.
void InitApplication();
void DoneApplication();
