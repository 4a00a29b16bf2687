#include "ApplicationEvents.h"
#include "Forms.h"

#include "platform/rtti/Exceptions.h"
#include "platform/rtti/Threads.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtGlobal>
#include <chrono>
#include <dlfcn.h>
#include <stdexcept>

namespace {
// Qt reads a picture given without a format by first asking every image
// plugin whether it can read it, which loads each plugin (and JPEG's
// library). Fusion reads two of its own PNG pictures that way before the first
// window shows: its group-box frame, and the icon of the menu bar's extension
// button. Both are read here as the PNGs they are.
const QString kCommonStyleImages = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

QImage ReadPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// QPixmap's file cache key: "qt_pixmap", the absolute path, then the time of
// change, the size and the pixmap type, each written as the bytes of its
// value, low nibble first.
template <class T>
void AppendHex(QString& key, T value)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        key += QLatin1Char(digits[bytes[i] & 0xf]);
        key += QLatin1Char(digits[bytes[i] >> 4]);
    }
}

// Fusion draws every group box's frame from a picture it loads through
// QPixmap's file cache: put there first, it is found there. Should the key
// ever differ, Qt reads the picture as before.
void CacheFusionGroupBoxFrame()
{
    const QString path = kCommonStyleImages + QStringLiteral("fusion_groupbox.png");
    const QFileInfo info(path);
    if (!info.exists()) return;
    const QImage picture = ReadPng(path);
    if (picture.isNull()) return;
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    AppendHex<uint>(key, uint(info.lastModified().toSecsSinceEpoch()));
    AppendHex<quint64>(key, quint64(info.size()));
    AppendHex<uint>(key, 0);  // QPlatformPixmap::PixmapType
    QPixmapCache::insert(key, QPixmap::fromImage(picture));
}

// Qt's own style, but for the tool-bar extension icons, made from the same
// pictures of Qt's resources.
class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
            const bool rtl = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
            const QString prefix = icon == SP_ToolBarVerticalExtensionButton ? QStringLiteral("toolbar-ext-v-")
                                   : rtl                                     ? QStringLiteral("toolbar-ext-h-rtl-")
                                                                             : QStringLiteral("toolbar-ext-h-");
            QIcon made;
            for (int side : {5, 8, 10, 16, 20, 32}) {
                const QString path = kCommonStyleImages + prefix + QString::number(side) + QStringLiteral(".png");
                if (!QFileInfo::exists(path)) continue;
                const QImage picture = ReadPng(path);
                if (!picture.isNull()) made.addPixmap(QPixmap::fromImage(picture));
            }
            if (!made.isNull()) return made;
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

void UseProgramStyle()
{
    const QStyle* current = QApplication::style();
    if (!current || current->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
    QStyle* base = QStyleFactory::create(current->name());
    if (!base) return;
    QApplication::setStyle(new ProgramStyle(base));
    CacheFusionGroupBoxFrame();
}
} // namespace

namespace controls {
FontConfigurationLoad::FontConfigurationLoad()
{
    // Qt's font database reads the configuration through FcInit when it
    // first needs a font; FcInit does the reading once per process and is
    // safe to call from any thread. Qt's library brought fontconfig in, so
    // its function is looked up rather than linked; without it nothing runs.
    // VELMORA_NO_FONT_THREAD turns the thread off, to measure what it gives.
    using Inicia = int (*)();
    const auto fcInit = reinterpret_cast<Inicia>(dlsym(RTLD_DEFAULT, "FcInit"));
    // With a single processor the thread would only take turns with the
    // program's own start.
    if (!fcInit || rtti::ProcessorsAvailable() < 2 || qEnvironmentVariableIsSet("VELMORA_NO_FONT_THREAD")) return;
    try {
        auto done = std::make_shared<std::atomic<bool>>(false);
        thread_ = rtti::StartThreadElsewhere([fcInit, done] {
            fcInit();
            done->store(true, std::memory_order_release);
        });
        done_ = std::move(done);
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration itself when it needs it.
    }
}

FontConfigurationLoad::~FontConfigurationLoad() { Join(); }

void FontConfigurationLoad::Join()
{
    if (thread_.joinable()) thread_.join();
}

void FontConfigurationLoad::Finish()
{
    if (!done_ || done_->load(std::memory_order_acquire)) return;
    // The wait is short and the program has nothing else to do: a thread put
    // to sleep takes a while to be woken, so the wait checks rather than
    // sleeps, yielding the processor between checks, for up to 50 ms.
    if (rtti::ProcessorsAvailable() > 1) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (!done_->load(std::memory_order_acquire) && std::chrono::steady_clock::now() < limite)
            std::this_thread::yield();
    }
    if (!done_->load(std::memory_order_acquire)) Join();
}
} // namespace controls

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) { UseProgramStyle(); }

TQtApplication::~TQtApplication() { Join(); }

void WaitForFontConfiguration()
{
    if (auto* app = dynamic_cast<TQtApplication*>(QCoreApplication::instance())) app->Finish();
}

bool TQtApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportException(e);
    } catch (...) {
        ReportUnknownException();
    }
    return false;
}

void ReportException(const std::exception& e) noexcept
{
    // An error box shown for one failure may meet another while it runs its
    // own loop; that one goes to the terminal rather than a tower of boxes.
    static int depth = 0;
    if (depth > 0 || !Application) {
        qWarning("%s", e.what());
        return;
    }
    ++depth;
    try {
        Application->HandleException(e);
    } catch (const std::exception& again) {
        qWarning("%s", again.what());
    } catch (...) {
        qWarning("%s", e.what());
    }
    --depth;
}

void ReportUnknownException() noexcept { ReportException(std::runtime_error("Unknown error")); }
