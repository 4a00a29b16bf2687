#pragma once
// The Qt application object of every program built on the controls: each
// event goes through one catching call, so an exception thrown by a handler,
// a script or the database ends in Application->HandleException (the error
// box) and the event loop goes on, as it does for the classic toolkit.
#include <QApplication>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace controls {
// Reads the system's font configuration (fontconfig's files and caches) on a
// thread of its own while the application object is made: the first text
// measured would otherwise wait for it. Finish() waits for the reading.
class FontConfigurationLoad {
public:
    FontConfigurationLoad();
    ~FontConfigurationLoad();
    FontConfigurationLoad(const FontConfigurationLoad&) = delete;
    FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;
    // Returns once the reading is over. The thread itself is joined by Join,
    // or when the object goes.
    void Finish();
    void Join();

private:
    std::shared_ptr<std::atomic<bool>> done_;
    std::thread thread_;
};
} // namespace controls

// The font configuration load is a base listed before QApplication, so it
// starts before the application object is made. A program waits for it with
// WaitForFontConfiguration before its first text; one that never does lets
// Qt read the configuration as it would (fontconfig takes the two readings
// side by side), and the load is waited for when the application object goes.
class TQtApplication : private controls::FontConfigurationLoad, public QApplication {
public:
    TQtApplication(int& argc, char** argv);
    // Waits for the load first: Qt's font database gives fontconfig's
    // configuration back as it goes.
    ~TQtApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    friend void WaitForFontConfiguration();
};

// Waits for the font configuration the application object started reading;
// returns at once when there is none or it is over.
void WaitForFontConfiguration();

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
