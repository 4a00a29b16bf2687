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
    // Parses `text`; throws EDatabaseError naming the position and what was expected.
    FilterExpression(const QString& text, const ColumnOf& columnOf, bool caseInsensitive);
    ~FilterExpression();
    bool Matches(const QVariant* row) const;

private:
    std::unique_ptr<FilterNode> root_;
};

// Comparison used by filters and Locate: numbers by value, dates with date texts, strings by text.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive, bool* comparable);

} // namespace data
