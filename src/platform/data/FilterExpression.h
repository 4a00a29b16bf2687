#pragma once
// Client-side filter expressions: comparisons, AND/OR/NOT, LIKE, IN, IS NULL,
// arithmetic, quoted strings and dates, and the usual string and date
// functions, evaluated on a dataset's row buffer.
#include "DB.h"

#include <functional>

namespace data {

class FilterNode;

class FilterExpression {
public:
    // Finds the row column of a field name; -1 when the dataset has no such data field.
    using ColumnOf = std::function<int(const QString& name)>;
    // Finds a field whose value is not a row column (calculated, lookup): an id
    // for ValueOf; -1 when there is no such field.
    using ComputedOf = std::function<int(const QString& name)>;
    // The value of the computed field `id` for `row`; may throw.
    using ValueOf = std::function<QVariant(const QVariant* row, int id)>;
    // Parses `text`; throws EDatabaseError naming the position and what was expected.
    // Names are looked up as row columns first, then as computed fields.
    FilterExpression(const QString& text, const ColumnOf& columnOf, bool caseInsensitive,
                     const ComputedOf& computedOf = {}, ValueOf valueOf = {});
    ~FilterExpression();
    FilterExpression(const FilterExpression&) = delete;
    FilterExpression& operator=(const FilterExpression&) = delete;
    bool Matches(const QVariant* row) const;
    // Whether the expression names a computed field (rows then cost a computation).
    bool UsesComputedFields() const { return usesComputed_; }
    // The row columns the expression reads.
    const std::vector<int>& Columns() const { return columns_; }

private:
    ValueOf valueOf_;
    bool usesComputed_ = false;
    std::vector<int> columns_;
    std::unique_ptr<FilterNode> root_;
};

// Comparison used by filters and Locate: numbers by value, dates with date texts, strings by text.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive, bool* comparable);

} // namespace data
