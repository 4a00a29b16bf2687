#pragma once
// Input as the window system delivers it: mouse and keys go to the top-level
// window, and Qt picks the receiving widget itself (the one under the pointer,
// the one holding an implicit grab or an explicit mouse grab, the focus
// widget), on the offscreen platform and on a real X display alike. The real
// pointer follows while no button is held, so code that asks where the
// pointer is (QCursor::pos) sees what a person would.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace realinput {

inline Qt::MouseButtons& Held()
{
    static Qt::MouseButtons held;
    return held;
}

inline QWindow* WindowOf(QWidget* w) { return w->window()->windowHandle(); }
inline QPoint InWindow(QWidget* w, QPoint p) { return WindowOf(w)->mapFromGlobal(w->mapToGlobal(p)); }

// Moves the real pointer to `p` in `w`'s coordinates (only while no button is held).
inline void PointerTo(QWidget* w, QPoint p)
{
    if (Held()) return;
    QCursor::setPos(w->mapToGlobal(p));
    QApplication::processEvents();
}

// Asks the window system to activate `w`'s window and waits for it, as a click
// on a window that is not active would.
inline bool Activate(QWidget* w)
{
    QWidget* top = w->window();
    if (QApplication::activeWindow() == top) return true;
    top->raise();
    top->activateWindow();
    if (QTest::qWaitForWindowActive(top, 2000)) return true;
    // A window manager may refuse an application's own request (focus
    // stealing prevention); a person would click the window or its task
    // button, which is what a pager's request stands for.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QString::number(top->winId())});
        return QTest::qWaitForWindowActive(top);
    }
    return false;
}

inline void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
{
    PointerTo(w, p);
    Held() |= b;
    QTest::mousePress(WindowOf(w), b, m, InWindow(w, p));
}

inline void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
{
    // The release may close and free the widget (a menu item's click).
    const QPoint global = w->mapToGlobal(p);
    Held() &= ~b;
    QTest::mouseRelease(WindowOf(w), b, m, InWindow(w, p));
    if (!Held()) {
        QCursor::setPos(global);
        QApplication::processEvents();
    }
}

inline void Move(QWidget* w, QPoint p)
{
    if (!Held()) return PointerTo(w, p);
    QTest::mouseMove(WindowOf(w), InWindow(w, p));
}

inline void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
{
    Press(w, p, b, m);
    Release(w, p, b, m);
}

inline void DoubleClick(QWidget* w, QPoint p)
{
    PointerTo(w, p);
    QTest::mouseDClick(WindowOf(w), Qt::LeftButton, {}, InWindow(w, p));
}

inline void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers m = {})
{
    Press(w, from, Qt::LeftButton, m);
    Move(w, (from + to) / 2);
    Move(w, to);
    Release(w, to, Qt::LeftButton, m);
}

// A key typed into `w`'s window (its focus widget takes it).
inline void KeyTo(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {})
{
    QTest::keyClick(WindowOf(w), k, m);
}

inline void TypeChar(QWindow* janela, QChar c)
{
    // QTest knows the keys of ASCII characters; others go as the text they type.
    if (c.unicode() < 128) QTest::keyClick(janela, char(c.unicode()));
    else QTest::sendKeyEvent(QTest::Click, janela, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

inline void TypeTo(QWidget* w, const QString& text)
{
    for (QChar c : text) TypeChar(WindowOf(w), c);
}

// A key as typed: to the open menu, else to the active window's focus widget.
inline void Key(Qt::Key k, Qt::KeyboardModifiers m = {})
{
    QWidget* alvo = QApplication::activePopupWidget();
    if (!alvo) alvo = QApplication::activeWindow();
    if (!alvo) return;
    QTest::keyClick(alvo->windowHandle(), k, m);
}

inline void Type(const QString& text)
{
    QWidget* alvo = QApplication::activePopupWidget();
    if (!alvo) alvo = QApplication::activeWindow();
    if (!alvo) return;
    for (QChar c : text) TypeChar(alvo->windowHandle(), c);
}

} // namespace realinput
