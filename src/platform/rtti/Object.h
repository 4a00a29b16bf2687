#pragma once
// The roots of the class tree: TObject (every described class) and TPersistent
// (objects that can be assigned and streamed).
#include "ClassInfo.h"
#include "Exceptions.h"

class TFiler;

class TObject {
public:
    virtual ~TObject() = default;
    static const ::ClassInfo* StaticClass();
    virtual const ::ClassInfo* ClassType() const { return StaticClass(); }

    QString ClassName() const { return ClassType()->Name(); }
    bool InheritsFrom(const ::ClassInfo* cls) const { return ClassType()->InheritsFrom(cls); }
    bool InheritsFrom(const QString& className) const { return ClassType()->InheritsFrom(className); }
    template <class T> bool Is() const { return InheritsFrom(T::StaticClass()); }

    // Runs while the whole object is still alive, before its destructor; Free() calls it.
    virtual void BeforeDestruction() {}
    void Free() { BeforeDestruction(); delete this; }

protected:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

// Frees an object through BeforeDestruction; nil is allowed.
inline void FreeAndNil(auto*& obj)
{
    auto* o = obj;
    obj = nullptr;
    if (o) o->Free();
}

class TPersistent : public TObject {
    VCL_DECLARE_CLASS(TPersistent)
public:
    // Copies the value of another object; throws EConvertError for classes it cannot take.
    virtual void Assign(TPersistent* source);
    // Extra stored values that are not published properties (Lines.Strings, Picture.Data).
    virtual void DefineProperties(TFiler& filer);
    // The owner in the sense of the inspector's dotted paths and error messages.
    virtual TPersistent* GetOwner() const { return nullptr; }
    virtual QString GetNamePath() const;

protected:
    virtual void AssignTo(TPersistent* dest);
};

template <class T> T* As(TObject* o) { return o && o->Is<T>() ? static_cast<T*>(o) : nullptr; }
template <class T> const T* As(const TObject* o) { return o && o->Is<T>() ? static_cast<const T*>(o) : nullptr; }
