#pragma once
// Inside the data layer: rows read from a driver's own handle into a dataset's cells.
#include "RowStore.h"

#include <QSqlQuery>
#include <QString>
#include <memory>
#include <vector>

namespace data {

class DirectReader {
public:
    enum Result { Read, End, Failed, ThroughQuery };
    virtual ~DirectReader() = default;
    // Fills the row's cells with the next row. Read: the columns Pending()
    // names are left for Value(); ThroughQuery: this row goes through the
    // query as usual; Failed: Error() tells why.
    virtual Result Next(QSqlQuery& q, Cell* row, RowStore& store, int width) = 0;
    // A column's value as Qt's driver gives it, for the row just read.
    virtual QVariant Value(QSqlQuery& q, int col) = 0;
    const std::vector<int>& Pending() const { return pending_; }
    const QString& Error() const { return error_; }

protected:
    std::vector<int> pending_;
    QString error_;
};

// A reader for the query just run, or nullptr when its driver has none (the
// rows then go through the query). `special` marks the columns the dataset
// converts itself: those always come through Value().
std::unique_ptr<DirectReader> StartDirectRead(QSqlQuery& q, const QString& driver, const std::vector<uint8_t>& special);

} // namespace data
