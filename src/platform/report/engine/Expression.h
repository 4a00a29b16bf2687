#pragma once
// The report expression language: fields, component properties, arithmetic,
// comparisons, and/or/not, functions (IF evaluates only the branch taken) and
// the aggregates count, sum, min, max, avg, first and last, which fold their
// argument over the records a report walks.
#include "Pages.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace report {

struct ExpressionEnv {
    // Resolves a name ("PRICE", "Label1.Caption"); false when unknown.
    std::function<bool(const QString& name, QVariant& value)> resolve;
};

using ReportFunction = std::function<QVariant(const QVariantList& args)>;
// User functions, by name (case-insensitive), for every expression.
void RegisterReportFunction(const QString& name, ReportFunction f);

class Expression {
public:
    struct Node;
    ~Expression();
    Expression(Expression&&) noexcept;
    // Throws EReportError naming the place where the text stops making sense.
    static Expression Parse(const QString& text);
    const QString& Text() const { return text_; }

    // Throws EReportError for unknown names, division by zero and bad operands.
    QVariant Evaluate(const ExpressionEnv& env) const;
    // Folds the current record into every aggregate of the expression.
    void Accumulate(const ExpressionEnv& env);
    void Reset();
    bool HasAggregates() const;
    // The names the expression reads (field names to check before a run).
    QStringList Names() const;

private:
    Expression() = default;
    QString text_;
    std::unique_ptr<Node> root_;
};

// Report values as text the way the report prints them, with an optional
// display mask ("#,##0.00", "dd/mm/yyyy").
QString FormatValue(const QVariant& v, const QString& mask = QString());

} // namespace report
