// The preview window.
#include "Preview.h"
#include "platform/report/engine/PagePainter.h"
#include "platform/report/filters/SaveFilters.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

// One settings object for the whole program, made on the first call and handed out by reference,
// so a change made through it reaches later reads. The window reads the caption while it is built,
// but the language each time it sets a text.
PreviewSettings& Preview()
{
    static PreviewSettings settings;
    return settings;
}

// The filter is told by position: the entries are built in the order of SaveFilters(), so the
// index of the chosen entry is also the index of its filter. A filter named "Text" with extension
// ".txt" is offered as "Text (*.txt)". When the chosen entry matches none, `filter` stays null and
// Save() picks one.
std::function<SaveChoice(QWidget*, const QString&)> SaveDialogRoutine = [](QWidget* parent, const QString& title) {
    QStringList names;
    for (SaveFilter* f : SaveFilters()) names << QStringLiteral("%1 (*%2)").arg(f->displayName, f->defaultExt);
    QString chosen;
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar como"), title, names.join(QStringLiteral(";;")), &chosen);
    SaveChoice c;
    c.path = path;
    const qsizetype at = names.indexOf(chosen);
    if (at >= 0) c.filter = SaveFilters()[size_t(at)];
    return c;
};

// The dialog writes the user's choices into `printer` itself; PrintPages() reads the range and the
// copies back from there.
std::function<bool(QWidget*, QPrinter&, int)> PrintDialogRoutine = [](QWidget* parent, QPrinter& printer, int pageCount) {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
};

std::function<void(QWidget*, const QString&)> PreviewErrorRoutine = [](QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, Preview().caption, message);
};

// The page itself, painted at the window's scale.
class PageView : public QWidget {
public:
    explicit PageView(PreviewWindow* owner) : owner_(owner) { setObjectName(QStringLiteral("PageView")); }
protected:
    // Paints from the owner's `shown_`, so a repaint does not read the page storage. The painter
    // is scaled first, so the page and the find mark are both given in page pixels.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.scale(owner_->Scale(), owner_->Scale());
        PaintPage(p, owner_->shown_);
        // The mark shows only while its own page does: leaving the page keeps the find, and coming
        // back shows it again. Its half-transparent fill leaves the text under it readable.
        if (!owner_->found_.isNull() && owner_->foundPage_ == owner_->page_) {
            p.setPen(QPen(QColor(255, 140, 0), 2));
            p.setBrush(QColor(255, 220, 0, 80));
            p.drawRect(owner_->found_.adjusted(-2, -2, 2, 2));
        }
    }
private:
    PreviewWindow* owner_;
};

namespace {
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}
} // namespace

namespace {
// The window's texts in the interface's language.
QString Texto(const char* portugues, const char* ingles)
{
    // The texts hold accented letters, hence the UTF-8 decoding. The result is a plain string, so
    // a text already set keeps its language until it is set again.
    return QString::fromUtf8(Preview().languageId == 1033 ? ingles : portugues);
}
} // namespace

// `pages` must not be null. `keep_` is declared before `pages_`, so it takes over the pointer
// first and the reference binds to the object it holds; with the two members swapped, the
// reference would be taken from a pointer not yet set.
PreviewWindow::PreviewWindow(std::shared_ptr<PageStorage> pages, QWidget* parent)
    : QDialog(parent), keep_(std::move(pages)), pages_(*keep_)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(Preview().caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    auto* first = Button(this, "BPrimeira", QStringLiteral("|<"), QStringLiteral("Primeira página"));
    auto* prior = Button(this, "BAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("LPagina"));
    auto* next = Button(this, "BProxima", QStringLiteral(">"), QStringLiteral("Próxima página"));
    auto* last = Button(this, "BUltima", QStringLiteral(">|"), QStringLiteral("Última página"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("CZoom"));
    zoomBox_->addItems({Texto("Página inteira", "Whole page"), Texto("Largura da página", "Page width"), QStringLiteral("50%"),
                        QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    // Agrees with the initial `zoom_`, and comes before the signal is connected, so SetZoom() does
    // not run on a half-built window.
    zoomBox_->setCurrentIndex(1);
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("EProcurar"));
    findEdit_->setPlaceholderText(QStringLiteral("Procurar"));
    auto* print = Button(this, "BImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    auto* save = Button(this, "BSalvar", QStringLiteral("Salvar"), QStringLiteral("Salvar em arquivo"));
    auto* send = Button(this, "BEnviar", QStringLiteral("Enviar"), QStringLiteral("Enviar por e-mail"));
    // Visibility is settled here, once per window; the click tests the command again before
    // calling it.
    send->setVisible(bool(Preview().send));
    auto* close = Button(this, "BFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar"));
    for (QWidget* w : std::initializer_list<QWidget*>{first, prior, pageLabel_, next, last, zoomBox_, findEdit_, print, save, send, close})
        bar->addWidget(w);
    bar->addStretch();
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("Rolagem"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(this);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);

    // The navigation buttons pass page numbers unchecked and rely on GoToPage() to bring them into
    // range, so "previous" on the first page stays there.
    connect(first, &QToolButton::clicked, this, [this] { GoToPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { GoToPage(page_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { GoToPage(page_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { GoToPage(pages_.PageCount() - 1); });
    // The first two entries are fitted zooms; the others carry their value in their text: "150%"
    // loses its last character and becomes 150. A new percentage needs only a new entry, but a new
    // fitted zoom must also shift these indexes.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i == 0) SetZoom(Zoom::WholePage);
        else if (i == 1) SetZoom(Zoom::PageWidth);
        else SetZoom(Zoom::Percent, zoomBox_->itemText(i).chopped(1).toInt());
    });
    // The search reads pages from the storage, which may throw, hence the guard. An empty box also
    // ends in the "not found" message, as Find() refuses empty text.
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] {
        Guarded([this] {
            if (!Find(findEdit_->text()))
                PreviewErrorRoutine(this, Texto("O texto \"%1\" não foi encontrado.", "The text \"%1\" was not found.").arg(findEdit_->text()));
        });
    });
    connect(print, &QToolButton::clicked, this, [this] { Print(); });
    connect(save, &QToolButton::clicked, this, [this] { Save(); });
    connect(send, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            if (Preview().send) Preview().send(this, pages_);
        });
    });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    resize(900, 700);
    // Comes last because it uses the label, the view and the scroll area created above.
    GoToPage(0);
}

PreviewWindow::~PreviewWindow() = default;

// Nothing a command throws may reach Qt's event loop: it becomes a message.
void PreviewWindow::Guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Exception& e) {
        PreviewErrorRoutine(this, e.Message());
    } catch (const std::exception& e) {
        PreviewErrorRoutine(this, QString::fromLocal8Bit(e.what()));
    }
}

void PreviewWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The texts it sets itself follow the language of the moment it shows.
    if (e->spontaneous()) return;
    // The index is put back after the texts change. Setting the index the box already has emits no
    // signal, so the zoom stays as it was.
    const int zoom = zoomBox_->currentIndex();
    zoomBox_->setItemText(0, Texto("Página inteira", "Whole page"));
    zoomBox_->setItemText(1, Texto("Largura da página", "Page width"));
    zoomBox_->setCurrentIndex(zoom);
    // Rewrites the page label in the current language and sizes the view again.
    GoToPage(page_);
}

void PreviewWindow::GoToPage(int page)
{
    // Must come before the clamp: with no pages the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (pages_.PageCount() == 0) {
        pageLabel_->setText(Texto("Sem páginas", "No pages"));
        return;
    }
    // With 5 pages, -1 becomes 0 and 9 becomes 4.
    page_ = std::clamp(page, 0, pages_.PageCount() - 1);
    try {
        shown_ = pages_.PageAt(page_);
    } catch (const Exception& e) {
        PreviewErrorRoutine(this, e.Message());
    }
    pageLabel_->setText(Texto("Página %1 de %2", "Page %1 of %2").arg(page_ + 1).arg(pages_.PageCount()));
    Refresh();
}

void PreviewWindow::SetZoom(Zoom z, int percent)
{
    zoom_ = z;
    // The percentage is kept in the fitted modes too, but Scale() uses it only for Zoom::Percent.
    percent_ = std::clamp(percent, 10, 800);
    Refresh();
}

// The room is measured as if no scroll bars were shown and the vertical bar's width is then taken
// off, so a bar that appears or goes does not change the scale. With 880 x 620 of room and a page
// of 794 x 1123, the ratios are about 1.11 and 0.55: PageWidth takes the first, WholePage the
// smaller.
double PreviewWindow::Scale() const
{
    const QSize room = scroll_->maximumViewportSize() - QSize(scroll_->verticalScrollBar()->sizeHint().width() + 4, 4);
    // Before a page is loaded its size may be zero; the floor of 1 keeps the divisions below
    // valid. The 0.05 floors do the same service when the window leaves little or no room.
    const double w = std::max(1.0, shown_.WidthPx()), h = std::max(1.0, shown_.HeightPx());
    switch (zoom_) {
    case Zoom::WholePage: return std::max(0.05, std::min(room.width() / w, room.height() / h));
    case Zoom::PageWidth: return std::max(0.05, room.width() / w);
    case Zoom::Percent: break;
    }
    return percent_ / 100.0;
}

void PreviewWindow::Refresh()
{
    const double s = Scale();
    // Rounded up so that the last fraction of a pixel of the page is not cut off. The explicit
    // update is needed because a new page of the same size causes no resize, and so no repaint.
    view_->resize(int(std::ceil(shown_.WidthPx() * s)), int(std::ceil(shown_.HeightPx() * s)));
    view_->update();
}

// The fitted zooms depend on the room in the scroll area, so each resize works the scale out
// again.
void PreviewWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Refresh();
}

void PreviewWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: GoToPage(page_ + 1); return;
    case Qt::Key_PageUp: GoToPage(page_ - 1); return;
    // Home and End move between pages only with Ctrl; without it they go on to QDialog.
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) { GoToPage(0); return; } break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) { GoToPage(pages_.PageCount() - 1); return; } break;
    case Qt::Key_Return: case Qt::Key_Enter: return;  // Enter searches; it never closes the window
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// Continues just after the last find if there is one, even when another page is shown or the text
// has changed; otherwise it starts at the top of the shown page. A match must lie within a single
// text item: words split over two items are not found.
bool PreviewWindow::Find(const QString& text)
{
    if (text.isEmpty() || pages_.PageCount() == 0) return false;
    const int count = pages_.PageCount();
    int startPage = foundPage_ >= 0 ? foundPage_ : page_;
    int startItem = foundPage_ >= 0 ? foundItem_ + 1 : 0;
    // One round more than there are pages, so the start page is visited twice: first from
    // `startItem` on, at the end from its first item. With 3 pages and the last find at item 4 of
    // page 1, the order is page 1 from item 5, page 2, page 0, then all of page 1. A lone match is
    // thus found again.
    for (int k = 0; k <= count; ++k) {
        const int p = (startPage + k) % count;
        const Page page = p == page_ ? shown_ : pages_.PageAt(p);
        for (int i = k == 0 ? startItem : 0; i < int(page.items.size()); ++i) {
            const Primitive& x = page.items[size_t(i)];
            if (x.kind == PrimitiveKind::Text && x.text.contains(text, Qt::CaseInsensitive)) {
                foundPage_ = p;
                foundItem_ = i;
                found_ = x.rect;
                // The page must change before Scale() is asked, since the fitted scales depend on
                // the size of the page shown. The scaled centre is then a position inside the
                // view.
                GoToPage(p);
                const double s = Scale();
                scroll_->ensureVisible(int(x.rect.center().x() * s), int(x.rect.center().y() * s), 50, 50);
                return true;
            }
        }
    }
    // Forgetting the page makes the next search start from the page shown; the repaint removes the
    // old mark.
    foundPage_ = -1;
    found_ = {};
    view_->update();
    return false;
}

void PrintPagesTo(const PageStorage& pages, QPrinter& printer, int first, int last, int copies)
{
    // A range reaching past either end is cut to the pages there are; if nothing is left, the
    // printer is not started.
    first = std::max(0, first);
    last = std::min(last, pages.PageCount() - 1);
    if (first > last) return;
    // The first page's size goes to the printer before it starts, so a PDF's first page has it too.
    const Page firstPage = pages.PageAt(first);
    printer.setPageSize(QPageSize(QSizeF(firstPage.widthMm, firstPage.heightMm), QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) throw EReportError(QStringLiteral("The printer %1 cannot start.").arg(printer.printerName()));
    bool firstSheet = true;
    // Whole sets are repeated, not single pages: two copies of pages 0 and 1 come out as 0, 1, 0,
    // 1. A count below 1 still prints one set.
    for (int copy = 0; copy < std::max(1, copies); ++copy)
        for (int i = first; i <= last; ++i) {
            const Page page = i == first ? firstPage : pages.PageAt(i);
            // The painter's start already opened the first sheet, so newPage() is called only
            // between sheets. The size is set before it because it applies to the sheet that
            // newPage() opens.
            if (!firstSheet) {
                printer.setPageSize(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter));
                if (!printer.newPage()) throw EReportError(QStringLiteral("The printer refused page %1.").arg(i + 1));
            }
            firstSheet = false;
            // The page fills the paper from its corner; printers' own margins are not ours.
            painter.save();
            // Page pixels are 96 to the inch: at 600 dpi the factor is 6.25, and a page 800 pixels
            // wide covers 5000 dots.
            const double s = printer.resolution() / 96.0;
            // This shift is in device dots, so it must come before the scale; after it, the offset
            // would be multiplied too.
            painter.translate(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
            painter.scale(s, s);
            PaintPage(painter, page);
            painter.restore();
        }
    painter.end();
}

namespace {
// A printer the pages can go to: a file chosen for PDF output, or an
// installed printer. Without one, the message names the report.
void CheckPrinter(const QPrinter& printer, const QString& name)
{
    // Qt falls back to PDF output when no printer is installed, so PDF without a file name is
    // reported as a missing printer.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            throw EReportError(QStringLiteral("%1: there is no printer to print on (none is installed)").arg(name));
        return;
    }
    if (!printer.isValid() || QPrinterInfo::printerInfo(printer.printerName()).isNull())
        throw EReportError(QStringLiteral("%1: the printer \"%2\" is not available").arg(name, printer.printerName()));
}
} // namespace

bool PrintPages(QWidget* parent, const PageStorage& pages, const QString& name, bool ask, int currentPage)
{
    if (pages.PageCount() == 0) throw EReportError(QStringLiteral("%1: there are no pages to print").arg(name));
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(pages.Title().isEmpty() ? name : pages.Title());
    printer.setFromTo(1, pages.PageCount());
    if (ask && !PrintDialogRoutine(parent, printer, pages.PageCount())) return false;
    // Checked after the dialog, since the user may have changed the printer or chosen a file
    // there.
    CheckPrinter(printer, name);
    int first = 0, last = pages.PageCount() - 1;
    // The printer counts pages from 1, the storage from 0: pages 2 to 4 become 1 to 3. An end of 0
    // means up to the last page. Of 5 pages, "4 to 9" passes and is cut by PrintPagesTo(), while
    // "7 to 9" starts past the end and is an error.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : last;
        if (first > last || first >= pages.PageCount())
            throw EReportError(QStringLiteral("%1: pages %2 to %3 are not in the report (it has %4)")
                                   .arg(name).arg(printer.fromPage()).arg(printer.toPage()).arg(pages.PageCount()));
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = std::clamp(currentPage, 0, pages.PageCount() - 1);
    }
    // Copies the driver makes itself are not repeated here.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    PrintPagesTo(pages, printer, first, last, copies);
    return true;
}

void PreviewWindow::Print()
{
    Guarded([this] { PrintPages(this, pages_, pages_.Title(), true, page_); });
}

void PreviewWindow::Save()
{
    if (SaveFilters().empty()) {
        PreviewErrorRoutine(this, Texto("Nenhum formato de arquivo está disponível.", "No file format is available."));
        return;
    }
    try {
        SaveChoice c = SaveDialogRoutine(this, pages_.Title());
        if (c.path.isEmpty()) return;
        // The filter picked in the dialog wins over the extension typed. Without one, the
        // extension decides; the loop runs on, so the last matching filter is taken.
        if (!c.filter) {
            for (SaveFilter* f : SaveFilters())
                if (c.path.endsWith(f->defaultExt, Qt::CaseInsensitive)) c.filter = f;
        }
        // The list was found not empty above, so there is a first filter to fall back on.
        if (!c.filter) c.filter = SaveFilters().front();
        if (!c.path.contains(QLatin1Char('.'))) c.path += c.filter->defaultExt;
        c.filter->Save(pages_, c.path);
    } catch (const Exception& e) {
        PreviewErrorRoutine(this, e.Message());
    }
}

// The window has no parent. A modal one blocks here until closed and is then deleted; the other
// returns at once and deletes itself on closing, so the caller gets no pointer to either. The
// window's share of `pages` keeps them alive meanwhile.
void ShowPreview(std::shared_ptr<PageStorage> pages, const QString& title)
{
    auto* w = new PreviewWindow(std::move(pages));
    if (!title.isEmpty()) w->setWindowTitle(Preview().caption + QStringLiteral(" - ") + title);
    if (Preview().modal) {
        w->exec();
        delete w;
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
}

} // namespace report
