#pragma once
// TWriter: writes components as a binary "TPF0" stream. Published properties go
// out in declaration order when they are stored and differ from their default;
// owned persistents as dotted names (Font.Name), their extra data through
// DefineProperties (Lines.Strings, Picture.Data), then the child components that
// GetChildren lists.
#include "ValueIO.h"

#include <QSet>

class TComponent;
class TCollection;
class TObject;
struct PropInfo;

class TWriter : public TFiler {
public:
    explicit TWriter(QByteArray& out);

    // References are written relative to the root (a name, or Owner.Name for others).
    TComponent* Root() const { return root_; }
    void SetRoot(TComponent* root) { root_ = root; }

    // Every float as Extended, the way Free Pascal writes them; by default Single,
    // Currency and TDateTime properties keep their own tags.
    void SetExtendedFloats(bool on) { extendedFloats_ = on; }

    void WriteSignature() { values_.WriteSignature(); }
    void WriteListEnd() { values_.WriteListEnd(); }
    // The whole stream of one root: signature, then the root with itself as root.
    void WriteRootComponent(TComponent* root);
    // One component with its properties and children (no signature).
    void WriteComponent(TComponent* component);

    void WriteString(const QString& s) { values_.WriteString(s); }
    void WriteInteger(int64_t v) { values_.WriteInteger(v); }
    void WriteIdent(const QString& s) { values_.WriteValue(StreamValue::Ident(s.toLatin1())); }
    void WriteValue(const StreamValue& v) { values_.WriteValue(v); }

    void DefineProperty(const QString& name, ReadProc read, WriteProc write, bool hasData) override;
    void DefineBinaryProperty(const QString& name, ReadBinary read, WriteBinary write, bool hasData) override;

private:
    void WriteProperties(TObject* obj, int depth);
    void WriteProperty(TObject* obj, const PropInfo* p, int depth);
    void WriteCollection(TCollection* c);
    void WritePropName(const QString& name);
    QString ReferenceName(TComponent* c) const;

    streaming::ValueWriter values_;
    TComponent* root_ = nullptr;
    bool extendedFloats_ = false;
    QString prefix_;
    QSet<TComponent*> written_;
};
