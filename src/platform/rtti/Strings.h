/*
 * Declares a list interface whose shared operations rest on a few pure virtual methods, and a
 * concrete list that stores strings with attached object pointers. A subclass of TStrings must
 * supply Count, Get, Insert, Delete and Clear; the other virtual methods have defaults that it can
 * replace with faster or stricter ones. Update nesting is counted in the base class, and
 * SetUpdateState is the hook through which a subclass learns that an outermost update begins or
 * ends.
 */
#pragma once
// String lists: TStrings is the abstract list that controls implement over
// their widgets (Memo.Lines, ListBox.Items); TStringList keeps its own items.
#include "Object.h"

#include <QStringList>
#include <functional>

// Consulted by TStringList::Add on a sorted list: return the existing index, insert another copy,
// or throw. An unsorted list accepts duplicates whatever the setting.
VCL_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStrings : public TPersistent {
    VCL_DECLARE_CLASS(TStrings)
public:
    static inline const QString LineBreak = QStringLiteral("\r\n");

    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString& s);
    // By default a list holds no objects: reads give nullptr and PutObject drops its argument. A
    // subclass that wants to keep objects must override both.
    virtual TObject* GetObject(int) const { return nullptr; }
    virtual void PutObject(int, TObject*) {}
    virtual void Insert(int index, const QString& s) = 0;
    // The default calls Insert and then PutObject. A subclass whose Insert forwards to
    // InsertObject, as in TStringList, must override this too, or the two would call each other
    // without end.
    virtual void InsertObject(int index, const QString& s, TObject* obj);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const QString& s);
    int AddObject(const QString& s, TObject* obj);
    void AddStrings(const TStrings* other);
    void Append(const QString& s) { Add(s); }
    virtual void Exchange(int a, int b);
    void Move(int from, int to);

    QString operator[](int index) const { return Get(index); }
    QString Strings(int index) const { return Get(index); }
    virtual int IndexOf(const QString& s) const;  // ignores case, as Pascal's lists do
    int IndexOfName(const QString& name) const;
    int IndexOfObject(TObject* obj) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);

    QString Text() const;                 // every line followed by a line break
    virtual void SetText(const QString& text);  // splits on CR LF, LF or CR
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QStringList ToStringList() const;
    void SetStrings(const QStringList& lines);

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }
    bool Equals(const TStrings* other) const;

    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

protected:
    // Called with true when the first BeginUpdate opens and with false when the matching last
    // EndUpdate closes, not for nested calls.
    virtual void SetUpdateState(bool) {}
    void Error(const QString& fmt, int index) const;

private:
    int updateCount_ = 0;
};

class TStringList : public TStrings {
    VCL_DECLARE_CLASS(TStringList)
public:
    TStringList() = default;
    explicit TStringList(const QStringList& lines) { SetStrings(lines); }

    int Count() const override { return int(items_.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    void Insert(int index, const QString& s) override;
    void InsertObject(int index, const QString& s, TObject* obj) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const QString& s) override;
    void Exchange(int a, int b) override;
    int IndexOf(const QString& s) const override;
    void SetText(const QString& text) override;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    TDuplicates Duplicates() const { return duplicates_; }
    // Affects later calls to Add; items already in the list are not checked again.
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v);
    bool Find(const QString& s, int& index) const;  // binary search of a sorted list
    void Sort();

    // Change notification, for owners that keep a widget in step.
    std::function<void()> OnChanging;
    std::function<void()> OnChange;

protected:
    void SetUpdateState(bool updating) override;

private:
    // The object pointer is borrowed: Delete and Clear drop it without freeing the object.
    struct Item { QString s; TObject* obj = nullptr; };
    int Compare(const QString& a, const QString& b) const;
    void Changing();
    void Changed();
    void CheckIndex(int index, bool allowEnd = false) const;
    std::vector<Item> items_;
    // While true, items_ must stay ordered by Compare, since IndexOf and Add then rely on binary
    // search.
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
