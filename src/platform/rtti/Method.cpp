/*
 * Keeps a name with a list of event handlers and runs them in order over one argument list, so
 * each sees what earlier ones changed. Empty handlers are not stored, so a reference can have a
 * name but no code.
 */
#include "Method.h"

MethodRef::MethodRef(QString name, EventHandler handler) : name_(std::move(name))
{
    if (handler) handlers_.push_back(std::make_shared<EventHandler>(std::move(handler)));
}

void MethodRef::Assign(QString name, EventHandler handler)
{
    name_ = std::move(name);
    handlers_.clear();
    if (handler) handlers_.push_back(std::make_shared<EventHandler>(std::move(handler)));
}

void MethodRef::Clear()
{
    name_.clear();
    handlers_.clear();
}

void MethodRef::Chain(EventHandler handler, const QString& name)
{
    if (!handler) return;
    if (name_.isEmpty()) name_ = name;
    handlers_.push_back(std::make_shared<EventHandler>(std::move(handler)));
}

void MethodRef::Invoke(QVariantList& args) const
{
    // A handler may reassign the event it runs from; keep ours alive meanwhile.
    auto copy = handlers_;
    // Handlers chained during this loop join handlers_, not copy, and first run at the next
    // Invoke.
    for (const auto& h : copy) (*h)(args);
}
