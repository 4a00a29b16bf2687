#pragma once
// Event handlers. A method reference names its handler (the name a form file
// stores, e.g. "Button1Click") and holds what to call. Parameters travel as a
// list of variants; a handler may change the entries of var parameters (Key).
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

using EventHandler = std::function<void(QVariantList& args)>;

class MethodRef {
public:
    MethodRef() = default;
    explicit MethodRef(QString name, EventHandler handler = {});

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    bool IsAssigned() const { return !name_.isEmpty() || !handlers_.empty(); }
    bool HasCode() const { return !handlers_.empty(); }
    explicit operator bool() const { return IsAssigned(); }

    void Assign(QString name, EventHandler handler);
    void Clear();
    // Adds a handler that runs after those already there; the name stays the first one's.
    void Chain(EventHandler handler, const QString& name = {});

    // Runs every handler in order; returns the arguments as the handlers left them.
    void Invoke(QVariantList& args) const;
    QVariantList Call(QVariantList args) const { Invoke(args); return args; }

    bool operator==(const MethodRef& o) const { return name_ == o.name_ && handlers_ == o.handlers_; }

private:
    QString name_;
    // Shared so copies of a reference (undo records, the inspector) stay cheap.
    std::vector<std::shared_ptr<EventHandler>> handlers_;
};

Q_DECLARE_METATYPE(MethodRef)
