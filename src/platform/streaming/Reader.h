#pragma once
// TReader: reads components from a binary "TPF0" stream. Components are created
// by class name through the class registry; references between them are kept as
// names and resolved once the whole tree has been read; every component read is
// told Loaded() at the end. A failure frees what the failing component had
// created, so a damaged stream leaves no half-read component behind.
#include "ValueIO.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

class TComponent;
class TCollection;
class TObject;
class MethodRef;
struct PropInfo;

class TReader : public TFiler {
public:
    // Gives the final name of a component about to be named (paste renames clashing copies).
    using NameHandler = std::function<QString(TComponent* component, const QString& proposed)>;
    using ComponentProc = std::function<void(TComponent*)>;
    // Finds a component outside the tree being read: the first part of "Other.Name".
    using GlobalFinder = std::function<TComponent*(const QString& name)>;
    // Turns an event's stored method name into a handler (default: the name alone).
    using MethodFinder = std::function<MethodRef(TComponent* root, const QString& name)>;

    explicit TReader(const QByteArray& data, qsizetype pos = 0);
    ~TReader() override;

    streaming::ValueReader& Values() { return values_; }
    qsizetype Position() const { return values_.Position(); }

    TComponent* Root() const { return root_; }
    void SetRoot(TComponent* root) { root_ = root; }
    TComponent* Owner() const { return owner_; }
    void SetOwner(TComponent* owner) { owner_ = owner; }
    TComponent* Parent() const { return parent_; }
    void SetParent(TComponent* parent) { parent_ = parent; }

    NameHandler OnSetName;
    GlobalFinder OnFindComponent;

    // Components that live for the whole run (a shared data module) and that
    // streams name as "Module.Component"; every reader finds them by name.
    static void AddGlobalComponent(TComponent* c);
    static void RemoveGlobalComponent(TComponent* c);
    MethodFinder OnFindMethod;

    // Signature, then the root: read into `root` when given (it keeps its identity
    // and takes the stream's name and properties), otherwise created with Owner().
    TComponent* ReadRootComponent(TComponent* root = nullptr);
    // Components each preceded by a signature, up to the end-of-list marker, created
    // with `owner` and placed in `parent`; `proc` sees each top-level component.
    void ReadComponents(TComponent* owner, TComponent* parent, const ComponentProc& proc = {});
    // One component (no signature) under the current owner and parent; then call
    // FinishLoading() once all of them are read.
    TComponent* ReadComponent(TComponent* existing = nullptr);
    // Resolves references and calls Loaded() on every component read so far.
    void FinishLoading();

    // A reference that named no component (or one of the wrong class) when the
    // tree was finished: it is left empty.
    struct Unresolved {
        QString component;  // the component whose property it was
        QString property;   // as stored: "FocusControl", "Font.Owner"...
        QString name;       // the name the stream gave
    };
    QStringList UnresolvedReferences() const;
    const std::vector<Unresolved>& UnresolvedList() const { return unresolved_; }

    // Where the reader is: "Component.Property" of the value being read, for
    // what a property's reader reports about itself.
    QString Where() const;

    // Primitives for callers that store their own records around components.
    void ReadSignature() { values_.ReadSignature(); }
    bool EndOfList() const { return values_.EndOfList(); }
    void ReadListEnd() { values_.ReadListEnd(); }
    QString ReadString();
    int64_t ReadInteger();
    StreamValue ReadValue() { return values_.ReadValue(); }

    void DefineProperty(const QString& name, ReadProc read, WriteProc write, bool hasData) override;
    void DefineBinaryProperty(const QString& name, ReadBinary read, WriteBinary write, bool hasData) override;

private:
    struct Fixup {
        TObject* instance;
        const PropInfo* prop;
        QString name;
        TComponent* holder;  // the component whose reading recorded it
        QString path;        // the property as stored
    };
    struct BadValue {
        QString why;
    };
    void ReadProperty(TObject* obj, int depth);
    void ReadPropValue(TObject* obj, const PropInfo* p, int depth);
    void ReadCollection(TCollection* c, int depth);
    void ApplyValue(TObject* obj, const PropInfo* p, const StreamValue& v);
    void FreeCreatedFrom(size_t mark);
    TComponent* FindByName(const QString& name) const;
    [[noreturn]] void PropError(const QString& path, const QString& why, qsizetype at) const;

    streaming::ValueReader values_;
    TComponent* root_ = nullptr;
    TComponent* owner_ = nullptr;
    TComponent* parent_ = nullptr;
    TComponent* current_ = nullptr;      // the component whose properties are being read
    QString pendingName_;                // the defined property asked for
    QString path_;                       // the property being read, as stored
    bool handled_ = false;
    int objDepth_ = 0;
    std::vector<TComponent*> created_;   // by this reader, in creation order
    std::vector<TComponent*> loaded_;    // every component read, waiting for Loaded()
    std::vector<Fixup> fixups_;
    QHash<QString, TComponent*> streamNames_;  // lower-case name in the stream -> component
    std::vector<Unresolved> unresolved_;
};
