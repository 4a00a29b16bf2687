#pragma once
// The Qt application object of every program built on the controls: each
// event goes through one catching call, so an exception thrown by a handler,
// a script or the database ends in Application->HandleException (the error
// box) and the event loop goes on, as it does for the classic toolkit.
#include <QApplication>
#include <exception>
#include <type_traits>
#include <utility>

class TQtApplication : public QApplication {
public:
    TQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception through Application->HandleException when there is one;
// never throws. Use it where user commands run outside the event loop.
void ReportException(const std::exception& e) noexcept;
void ReportUnknownException() noexcept;

// Wraps a slot or handler so that an exception it throws is shown and goes no
// further: Qt's own frames between the event loop and our code do not clean up
// after an exception, so failures are caught before they reach them.
template <class F>
auto Guarded(F f)
{
    return [f = std::move(f)](auto&&... args) mutable noexcept {
        try {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>) f(std::forward<decltype(args)>(args)...);
            else f();
        } catch (const std::exception& e) {
            ReportException(e);
        } catch (...) {
            ReportUnknownException();
        }
    };
}
