#pragma once
// A real form under the designer engine, driven by simulated input offscreen.
#include "velmora/designer/DesignerRegistration.h"
#include "velmora/designer/RTDesigner.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Registration.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

// A control that owns a part of its own: a press on the part concerns the whole.
class TTestComposite : public TCustomControl {
    VCL_DECLARE_CLASS(TTestComposite)
public:
    explicit TTestComposite(TComponent* owner) : TCustomControl(owner)
    {
        part = new TPanel(this);
        part->SetBounds(5, 5, 30, 20);
        part->SetParent(this);
    }
    TPanel* part;
};

inline QString NameOf(const QVariant& v)
{
    auto* c = As<TComponent>(v.value<TObject*>());
    return c ? c->Name() : QString();
}

class DesignerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    template <class C> C* Make(const char* name, TWinControl* parent, QRect r)
    {
        auto* c = new C(form);
        c->SetName(QString::fromLatin1(name));
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        c->SetParent(parent);
        return c;
    }
    QWidget* W() { return form->Widget(); }
    // Input at points in the form's client coordinates.
    void Press(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton);
    void Release(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton);
    void MoveTo(QPoint p, Qt::KeyboardModifiers m = {});
    void Click(QPoint p, Qt::KeyboardModifiers m = {}) { Press(p, m); Release(p, m); }
    void DoubleClick(QPoint p);
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {});
    void Key(Qt::Key k, Qt::KeyboardModifiers m = {});
    static QPoint Mid(TControl* c);  // centre of a control, in form coordinates
    static QPoint HandleCentre(TRTDesigner* d, int i);
    void CloseMenus();
    std::vector<TControl*> Selection() const;

    TForm* form = nullptr;
    TRTDesigner* designer = nullptr;
    TButton* button1 = nullptr;
    TPanel* panel1 = nullptr;
    TButton* button2 = nullptr;  // inside panel1
    QWindow* Window();
    QPoint InWindow(QPoint p);
    void PointerTo(QPoint p);  // the real pointer, moved with no button held
    Qt::MouseButtons held_;
};
