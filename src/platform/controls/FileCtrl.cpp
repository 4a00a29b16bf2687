/*
 * Four list and combo controls that can be linked into a file browser built on QDir. A chosen
 * drive is passed to the linked folder list, which passes its folder on to the linked file list,
 * while the filter combo sends that file list its mask. Each control keeps its data in its own
 * members and copies it to its Qt widget in Fill, which does nothing before the widget exists;
 * InitWidget calls it once there is one. Where refilling would set off the widget's own signal
 * handler, a syncing counter mutes it.
 */
#include "FileCtrl.h"
#include "ApplicationEvents.h"
#include "ControlWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// Turns a folder name into an absolute path without "." or ".." parts, so "/usr/../etc/" becomes
// "/etc". The folder list relies on this when it compares paths and splits them at slashes. Empty
// input means no folder and passes through; anything that is not an existing folder throws.
static QString CheckedFolder(const QString& d)
{
    if (d.isEmpty()) return d;
    QFileInfo fi(d);
    if (!fi.isDir()) throw EInvalidOperation(QStringLiteral("'%1' is not a folder").arg(d));
    return QDir::cleanPath(fi.absoluteFilePath());
}

// w must be a QListWidget. Refilling moves the current row, which emits currentRowChanged, so a
// caller that listens to that signal has to mute itself first. A current of -1 selects nothing.
static void FillList(QWidget* w, const QStringList& items, int current)
{
    auto* list = static_cast<QListWidget*>(w);
    list->clear();
    list->addItems(items);
    list->setCurrentRow(current);
}

// ----- TFileListBox ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TFileListBox, TWinControl, [](ClassBuilder<TFileListBox>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Color", "Constraints", "Ctl3D", "DragCursor", "DragMode", "Enabled"});
    b.Obj<&TFileListBox::FileEdit, &TFileListBox::SetFileEdit>("FileEdit", VCL_CLASS_TYPE(TWinControl));
    b.SetProp<&TFileListBox::FileType, &TFileListBox::SetFileType>("FileType", TFileType{ftNormal}.Bits());
    Publish(b, {"Font"});
    b.Str<&TFileListBox::Mask, &TFileListBox::SetMask>("Mask");
    b.Bool<&TFileListBox::MultiSelect, &TFileListBox::SetMultiSelect>("MultiSelect", false);
    Publish(b, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Bool<&TFileListBox::ShowGlyphs, &TFileListBox::SetShowGlyphs>("ShowGlyphs", false);
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Event<&TFileListBox::OnChange>("OnChange");
    Publish(b, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TFileListBox::TFileListBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 145, 97);
}

QWidget* TFileListBox::CreateWidget(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    ControlEventFilter::AttachChild(list->viewport(), this);
    QObject::connect(list, &QListWidget::currentRowChanged, list, Guarded([this](int row) {
        // Rows that Fill moves are ignored here, so this code and OnChange run for changes made in
        // the widget, not for those made through the properties.
        if (syncing_) return;
        itemIndex_ = row;
        // With no current row the linked edit shows the mask instead of a file name.
        if (fileEdit_) fileEdit_->SetText(row >= 0 ? files_.value(row) : Mask());
        if (OnChange) OnChange.Call({Sender(this)});
    }));
    return list;
}

void TFileListBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    // Before the widget existed the selection mode was only stored, so it is applied now.
    SetMultiSelect(multiSelect_);
    Fill();
}

void TFileListBox::SetDirectory(const QString& d)
{
    // CheckedFolder throws before the assignment, so a bad folder leaves the old one and its
    // listing in place. There is no test for an unchanged folder, so setting it again reads it
    // anew.
    directory_ = CheckedFolder(d);
    Update();
}

void TFileListBox::SetMask(const QString& m)
{
    // An empty mask would leave nothing to match by, so it is stored as the pattern for every
    // name.
    mask_ = m.isEmpty() ? QStringLiteral("*.*") : m;
    Update();
}

void TFileListBox::SetMultiSelect(bool v)
{
    multiSelect_ = v;
    if (widget_)
        static_cast<QListWidget*>(widget_.data())
            ->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Reads the folder again and drops the selection, because the old index may point at another file
// in the new listing. Without a folder the list ends up empty.
void TFileListBox::Update()
{
    files_.clear();
    itemIndex_ = -1;
    if (!directory_.isEmpty()) {
        QDir::Filters filters = QDir::Files;
        if (fileType_.Contains(ftDirectory)) filters |= QDir::Dirs | QDir::NoDotAndDotDot;
        // Either of the two flags lets in both hidden and system entries.
        if (fileType_.Contains(ftHidden) || fileType_.Contains(ftSystem)) filters |= QDir::Hidden | QDir::System;
        // "*.*" matches every name, with or without a dot, as it does on the original.
        QStringList masks = mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A mask may hold several patterns: "*.cpp; *.h" is split at the semicolon and trimmed to
        // "*.cpp" and "*.h".
        for (QString& m : masks) if ((m = m.trimmed()) == QLatin1String("*.*")) m = QStringLiteral("*");
        QDir dir(directory_);
        // The patterns apply to folders too, as QDir::Dirs is used and not AllDirs. With "*.cpp" a
        // folder named src is not listed.
        for (const QFileInfo& fi : dir.entryInfoList(masks, filters, QDir::Name | QDir::IgnoreCase)) {
            // A file that cannot be written is left out when neither ftReadOnly nor ftNormal is
            // set. Folders skip this test.
            if (fi.isFile() && !fi.isWritable() && !fileType_.Contains(ftReadOnly) && !fileType_.Contains(ftNormal)) continue;
            // Folders appear in brackets, so src is listed as "[src]".
            files_ << (fi.isDir() ? QStringLiteral("[%1]").arg(fi.fileName()) : fi.fileName());
        }
    }
    Fill();
}

void TFileListBox::Fill()
{
    if (!widget_) return;
    // Clearing and refilling emit currentRowChanged. Without the counter those signals would
    // overwrite itemIndex_ and raise OnChange.
    ++syncing_;
    FillList(widget_, files_, itemIndex_);
    --syncing_;
}

QString TFileListBox::FileName() const
{
    // Gives an empty string when nothing is selected, rather than the bare folder path.
    if (itemIndex_ < 0 || itemIndex_ >= files_.size()) return {};
    return QDir(directory_).filePath(files_[itemIndex_]);
}

void TFileListBox::SetFileName(const QString& name)
{
    QFileInfo fi(name);
    // A name with a folder part moves the list there first: "/tmp/a.txt" opens "/tmp" and then
    // looks for "a.txt". A plain name is looked up in the current folder.
    if (fi.isAbsolute() || name.contains(QLatin1Char('/'))) SetDirectory(fi.absolutePath());
    // indexOf gives -1 for a name not in the listing, which clears the selection instead of
    // throwing. The comparison is case-sensitive.
    SetItemIndex(int(files_.indexOf(fi.fileName())));
}

void TFileListBox::SetItemIndex(int i)
{
    // -1 is accepted and clears the selection.
    if (i < -1 || i >= files_.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    itemIndex_ = i;
    Fill();
    // The linked edit follows a selected file; clearing the selection from code leaves its text as
    // it was.
    if (fileEdit_ && i >= 0) fileEdit_->SetText(files_[i]);
}

// ----- TDirectoryListBox ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDirectoryListBox, TWinControl, [](ClassBuilder<TDirectoryListBox>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Color", "Constraints", "Ctl3D"});
    b.Obj<&TDirectoryListBox::DirLabel, &TDirectoryListBox::SetDirLabel>("DirLabel", VCL_CLASS_TYPE(TControl));
    Publish(b, {"DragCursor", "DragMode", "Enabled"});
    b.Obj<&TDirectoryListBox::FileList, &TDirectoryListBox::SetFileList>("FileList", VCL_CLASS_TYPE(TFileListBox));
    Publish(b, {"Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Event<&TDirectoryListBox::OnChange>("OnChange");
    Publish(b, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 145, 97);
}

QWidget* TDirectoryListBox::CreateWidget(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    ControlEventFilter::AttachChild(list->viewport(), this);
    // A folder opens on a double click; moving the current row alone changes nothing outside the
    // widget.
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     Guarded([this, list](QListWidgetItem* item) { OpenItem(list->row(item)); }));
    return list;
}

void TDirectoryListBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    Fill();
}

void TDirectoryListBox::SetDirectory(const QString& d)
{
    QString folder = CheckedFolder(d);
    // An unchanged folder ends here, so it is not read again and neither the linked controls nor
    // OnChange hear of it.
    if (folder == directory_) return;
    directory_ = folder;
    // The two lists run in parallel: items_ holds the text shown and paths_ the full path of the
    // same row, so entries must be added to both together.
    items_.clear();
    paths_.clear();
    if (!directory_.isEmpty()) {
        // The path from the root down, then the folders inside (one level only).
        QStringList parts = directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // For "/usr/share" the rows are "/", "usr" and "share", with the paths "/", "/usr" and
        // "/usr/share". Its subfolders follow, each with its path below "/usr/share".
        QString path = QStringLiteral("/");
        items_ << path;
        paths_ << path;
        for (const QString& part : parts) {
            path = QDir(path).filePath(part);
            items_ << part;
            paths_ << path;
        }
        for (const QString& sub : QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
            items_ << sub;
            paths_ << QDir(directory_).filePath(sub);
        }
    }
    // The own list is filled first, then the linked controls are updated, and OnChange comes last,
    // so a handler finds them all showing the new folder.
    Fill();
    if (fileList_) fileList_->SetDirectory(directory_);
    if (dirLabel_) dirLabel_->SetText(directory_);
    if (OnChange) OnChange.Call({Sender(this)});
}

QString TDirectoryListBox::GetItemPath(int index) const
{
    if (index < 0 || index >= paths_.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return paths_[index];
}

// One call serves both directions: a row above the current folder goes up to a parent, a row below
// it goes into a subfolder. The current folder's own row has no effect, and a bad index throws.
void TDirectoryListBox::OpenItem(int index) { SetDirectory(GetItemPath(index)); }

void TDirectoryListBox::Fill()
{
    if (!widget_) return;
    // The number of path parts is also the row of the current folder, since row 0 is the root.
    // "/usr/share" has two parts and selects row 2; the root itself has none and selects row 0.
    const int depth = int(directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
    FillList(widget_, items_, items_.isEmpty() ? -1 : depth);
}

void TDirectoryListBox::SetFileList(TFileListBox* f)
{
    SetReference(fileList_, f);
    // A newly linked list takes over the current folder at once. While no folder is set here, it
    // keeps its own.
    if (f && !directory_.isEmpty()) f->SetDirectory(directory_);
}

void TDirectoryListBox::SetDirLabel(TControl* l)
{
    if (l == this) throw EInvalidOperation(QStringLiteral("A folder list cannot be its own label"));
    SetReference(dirLabel_, l);
    // The label would otherwise stay out of date until the next change of folder.
    if (l && !directory_.isEmpty()) l->SetText(directory_);
}

// ----- TDriveComboBox ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDriveComboBox, TWinControl, [](ClassBuilder<TDriveComboBox>& b) {
    using namespace controls;
    Publish(b, {"Anchors", "Color", "Constraints", "Ctl3D"});
    b.Obj<&TDriveComboBox::DirList, &TDriveComboBox::SetDirList>("DirList", VCL_CLASS_TYPE(TDirectoryListBox));
    Publish(b, {"DragMode", "DragCursor", "Enabled", "Font", "ParentColor", "ParentCtl3D", "ParentFont",
                "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    b.Enum<&TDriveComboBox::TextCase, &TDriveComboBox::SetTextCase>("TextCase", tcLowerCase);
    Publish(b, {"Visible"});
    b.Event<&TDriveComboBox::OnChange>("OnChange");
    Publish(b, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp", "OnStartDrag"});
})

TDriveComboBox::TDriveComboBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 145, 21);
    // Set directly, without SetDrive, so constructing the control raises no event.
    drive_ = QDir::rootPath();
}

QWidget* TDriveComboBox::CreateWidget(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    ControlEventFilter::AttachChild(box, this);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so Fill
    // needs no guard here. The drive is taken from the item data because the visible text has had
    // its case changed.
    QObject::connect(box, &QComboBox::activated, box, Guarded([this, box](int i) {
        SetDrive(box->itemData(i).toString());
    }));
    return box;
}

void TDriveComboBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    Fill();
}

void TDriveComboBox::Fill()
{
    if (!widget_) return;
    auto* box = static_cast<QComboBox*>(widget_.data());
    box->clear();
    // The drives are read again on each fill. The text follows TextCase, while the data keeps the
    // root as the system gives it.
    for (const QFileInfo& fi : QDir::drives()) {
        QString root = fi.absoluteFilePath();
        box->addItem(textCase_ == tcUpperCase ? root.toUpper() : root.toLower(), root);
    }
    box->setCurrentIndex(box->findData(drive_));
}

// An unknown drive throws before anything has changed. Choosing the current drive again is not
// skipped: it sends the linked folder list back to the root and raises OnChange.
void TDriveComboBox::SetDrive(const QString& root)
{
    bool known = false;
    for (const QFileInfo& fi : QDir::drives()) known |= fi.absoluteFilePath().compare(root, Qt::CaseInsensitive) == 0;
    if (!known) throw EInvalidOperation(QStringLiteral("'%1' is not a drive").arg(root));
    drive_ = root;
    Fill();
    if (dirList_) dirList_->SetDirectory(root);
    if (OnChange) OnChange.Call({Sender(this)});
}

// ----- TFilterComboBox --------------------------------------------------------------------------

VCL_DEFINE_CLASS(TFilterComboBox, TWinControl, [](ClassBuilder<TFilterComboBox>& b) {
    using namespace controls;
    Publish(b, {"Anchors", "Color", "Constraints", "Ctl3D", "DragMode", "DragCursor", "Enabled"});
    b.Obj<&TFilterComboBox::FileList, &TFilterComboBox::SetFileList>("FileList", VCL_CLASS_TYPE(TFileListBox));
    b.Str<&TFilterComboBox::Filter, &TFilterComboBox::SetFilter>("Filter");
    Publish(b, {"Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Event<&TFilterComboBox::OnChange>("OnChange");
    Publish(b, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp", "OnStartDrag"});
})

TFilterComboBox::TFilterComboBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 145, 21);
    // Parses the initial filter, so that the names, masks and index agree before anything reads
    // Mask.
    SetFilter(filter_);
}

QWidget* TFilterComboBox::CreateWidget(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    ControlEventFilter::AttachChild(box, this);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, Guarded([this](int i) {
        // This signal also fires when code changes the box. The counter shuts out Fill, which
        // SetItemIndex calls from inside this very handler, and a negative index means the box has
        // no current entry.
        if (syncing_ || i < 0) return;
        SetItemIndex(i);
        if (OnChange) OnChange.Call({Sender(this)});
    }));
    return box;
}

void TFilterComboBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    Fill();
}

// Splits the filter into pairs of name and mask and selects the first. "Sources|*.cpp;*.h|All|*.*"
// has four parts and gives two entries, and the mask becomes "*.cpp;*.h".
void TFilterComboBox::SetFilter(const QString& f)
{
    filter_ = f;
    names_.clear();
    masks_.clear();
    const QStringList parts = f.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        names_ << parts[i];
        masks_ << parts[i + 1];
    }
    // "Text|*.txt|Other" has three parts, so "Other" is left over from the loop. The empty test is
    // needed because splitting an empty string still gives one part.
    if (!f.isEmpty() && parts.size() % 2 == 1) {  // a last name with no mask shows every file
        names_ << parts.last();
        masks_ << QStringLiteral("*.*");
    }
    itemIndex_ = names_.isEmpty() ? -1 : 0;
    Fill();
    // Changing the filter puts the selection back on the first entry, so the linked file list
    // needs the new mask.
    if (fileList_) fileList_->SetMask(Mask());
}

// With no entry selected the mask matches every file, so a linked list is not left without a
// pattern.
QString TFilterComboBox::Mask() const { return itemIndex_ >= 0 ? masks_.value(itemIndex_) : QStringLiteral("*.*"); }

void TFilterComboBox::SetItemIndex(int i)
{
    if (i < -1 || i >= names_.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    // Selecting from code updates the box and the linked list but does not raise OnChange; the
    // widget's signal handler does that for the user's choices.
    itemIndex_ = i;
    Fill();
    if (fileList_) fileList_->SetMask(Mask());
}

void TFilterComboBox::SetFileList(TFileListBox* f)
{
    SetReference(fileList_, f);
    // A newly linked list gets the current mask at once, replacing the one it had.
    if (f) f->SetMask(Mask());
}

void TFilterComboBox::Fill()
{
    if (!widget_) return;
    // Clearing, adding and selecting each may emit currentIndexChanged. Without the counter, the
    // handler would take the passing values as choices and overwrite itemIndex_ before it is
    // applied.
    ++syncing_;
    auto* box = static_cast<QComboBox*>(widget_.data());
    box->clear();
    box->addItems(names_);
    box->setCurrentIndex(itemIndex_);
    --syncing_;
}
