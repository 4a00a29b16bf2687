#pragma once
// File system lists: files of one folder, the folder path, drives and a filter
// picker. They list only the folder the program points them at (nothing until
// then) and never walk below it.
#include "Controls.h"

class QListWidget;
class QComboBox;

VCL_ENUM(TFileAttr, ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal)
VCL_SET(TFileType, TFileAttr)
VCL_ENUM(TTextCase, tcLowerCase, tcUpperCase)

class TDirectoryListBox;
class TFilterComboBox;

class TFileListBox : public TWinControl {
    VCL_DECLARE_CLASS(TFileListBox)
public:
    explicit TFileListBox(TComponent* owner);
    const QString& Directory() const { return directory_; }
    void SetDirectory(const QString& d);  // throws when it is not a folder
    const QString& Mask() const { return mask_; }
    void SetMask(const QString& m);       // "*.txt;*.csv"
    TFileType FileType() const { return fileType_; }
    void SetFileType(TFileType t) { fileType_ = t; Update(); }
    bool ShowGlyphs() const { return showGlyphs_; }
    void SetShowGlyphs(bool v) { showGlyphs_ = v; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    TWinControl* FileEdit() const { return fileEdit_; }
    void SetFileEdit(TWinControl* e) { SetReference(fileEdit_, e); }
    QString FileName() const;             // full path of the chosen file, or empty
    void SetFileName(const QString& name);
    QStringList Items() const { return files_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);             // throws out of range
    void Update();                        // reads the folder again
    MethodRef OnChange;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    void Fill();
    QString directory_, mask_ = QStringLiteral("*.*");
    TFileType fileType_{ftNormal};
    bool showGlyphs_ = false, multiSelect_ = false;
    TWinControl* fileEdit_ = nullptr;
    QStringList files_;
    int itemIndex_ = -1;
    int syncing_ = 0;
};

class TDirectoryListBox : public TWinControl {
    VCL_DECLARE_CLASS(TDirectoryListBox)
public:
    explicit TDirectoryListBox(TComponent* owner);
    const QString& Directory() const { return directory_; }
    void SetDirectory(const QString& d);  // throws when it is not a folder
    TFileListBox* FileList() const { return fileList_; }
    void SetFileList(TFileListBox* f);
    TControl* DirLabel() const { return dirLabel_; }
    void SetDirLabel(TControl* l);
    QStringList Items() const { return items_; }
    // The folder an item stands for: the path's parts first, then the subfolders.
    QString GetItemPath(int index) const;
    void OpenItem(int index);             // what a double click does
    MethodRef OnChange;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    void Fill();
    QString directory_;
    TFileListBox* fileList_ = nullptr;
    TControl* dirLabel_ = nullptr;
    QStringList items_, paths_;
};

class TDriveComboBox : public TWinControl {
    VCL_DECLARE_CLASS(TDriveComboBox)
public:
    explicit TDriveComboBox(TComponent* owner);
    TDirectoryListBox* DirList() const { return dirList_; }
    void SetDirList(TDirectoryListBox* d) { SetReference(dirList_, d); }
    TTextCase TextCase() const { return textCase_; }
    void SetTextCase(TTextCase c) { textCase_ = c; Fill(); }
    QString Drive() const { return drive_; }  // a root of the file system
    void SetDrive(const QString& root);
    MethodRef OnChange;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;

private:
    void Fill();
    TDirectoryListBox* dirList_ = nullptr;
    TTextCase textCase_ = tcLowerCase;
    QString drive_;
};

class TFilterComboBox : public TWinControl {
    VCL_DECLARE_CLASS(TFilterComboBox)
public:
    explicit TFilterComboBox(TComponent* owner);
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& f);  // "Text|*.txt|All|*.*"
    TFileListBox* FileList() const { return fileList_; }
    void SetFileList(TFileListBox* f);
    QString Mask() const;
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    MethodRef OnChange;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;

private:
    void Fill();
    QString filter_ = QStringLiteral("All files (*.*)|*.*");
    TFileListBox* fileList_ = nullptr;
    QStringList names_, masks_;
    int itemIndex_ = 0;
    int syncing_ = 0;
};
