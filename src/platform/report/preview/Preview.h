#pragma once
// The preview window: prepared pages with zoom, navigation, text search,
// printing, saving through the registered save filters and a "send" command.
#include "platform/report/engine/Pages.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace report {

class SaveFilter;

// The preview settings of the program (modal, caption) and the send command.
struct PreviewSettings {
    bool modal = true;
    QString caption = QStringLiteral("Velmora Report Tool");
    // Set by the mail feature; the send button shows only when set.
    std::function<void(QWidget* preview, PageStorage& pages)> send;
    // The interface's language: the window's own texts are Portuguese unless 1033.
    int languageId = 1046;
};
PreviewSettings& Preview();

// Replaceable dialogs, so tests answer them without a person.
struct SaveChoice {
    QString path;
    SaveFilter* filter = nullptr;
};
extern std::function<SaveChoice(QWidget* parent, const QString& title)> SaveDialogRoutine;
// Asks how to print (printer, range, copies) and fills `printer`; false when cancelled.
extern std::function<bool(QWidget* parent, QPrinter& printer, int pageCount)> PrintDialogRoutine;
extern std::function<void(QWidget* parent, const QString& message)> PreviewErrorRoutine;

class PageView;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Percent };
    PreviewWindow(std::shared_ptr<PageStorage> pages, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int CurrentPage() const { return page_; }  // 0-based
    void GoToPage(int page);
    void SetZoom(Zoom z, int percent = 100);
    double Scale() const;  // screen pixels per page pixel
    // Finds the next page text holding `text` (case ignored) after the current
    // find; wraps around; false when nowhere.
    bool Find(const QString& text);
    QRectF FoundRect() const { return found_; }
    void Print();
    void Save();
    PageStorage& Pages() { return pages_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Refresh();
    void Guarded(const std::function<void()>& command);
    std::shared_ptr<PageStorage> keep_;  // the window may outlive whoever prepared the pages
    PageStorage& pages_;
    int page_ = 0;
    Zoom zoom_ = Zoom::PageWidth;
    int percent_ = 100;
    Page shown_;
    QRectF found_;
    int foundPage_ = -1, foundItem_ = -1;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    friend class PageView;
};

// Shows the pages: modal or not as the settings say.
void ShowPreview(std::shared_ptr<PageStorage> pages, const QString& title);

// Prints pages first..last (0-based) on `printer` `copies` times, each page
// filling the paper from its corner.
void PrintPagesTo(const PageStorage& pages, QPrinter& printer, int first, int last, int copies);
// Prints on the printer the user picks in the print dialog (page range,
// copies), or on the default printer when `ask` is off. `name` names the
// report in messages; `currentPage` is what "current page" means (0-based).
// False when the user cancels; EReportError when no printer can take the pages.
bool PrintPages(QWidget* parent, const PageStorage& pages, const QString& name, bool ask, int currentPage = 0);

} // namespace report
