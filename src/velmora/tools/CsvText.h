#pragma once
// The text side of CSV files: records split into values (quoted values may
// hold the separator, doubled delimiters and line breaks), lines of any ending
// (CR LF, LF, CR, mixed), a UTF-8 byte-order mark skipped, and lines that are
// not valid UTF-8 read as Windows-1252, as spreadsheets on that system wrote them.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class QIODevice;

namespace csv {

class Reader {
public:
    // `delimiter` 0: no value is taken as quoted.
    Reader(QIODevice& in, QChar separator, QChar delimiter, int bufferSize);

    // The next record's values; false at the end of the file. A quoted value
    // left open at the end of the file ends there and Problem() says so.
    bool Next(QStringList& values);
    // The file line (from 1) where the last record began.
    int Line() const { return recordLine_; }
    // Empty unless the last record was malformed.
    const QString& Problem() const { return problem_; }

private:
    bool ReadLine(QString& line);
    bool Fill();
    QString Decode(const char* p, qsizetype n);

    QIODevice& in_;
    QChar sep_, delim_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qint64 chunk_;
    bool eof_ = false, first_ = true;
    int line_ = 0, recordLine_ = 0;
    QString problem_;
};

// One value as written: enclosed in `delimiter` when `always`, or when it holds
// the separator, the delimiter or a line break; a delimiter inside is doubled.
// Written as UTF-8 at the end of `out`.
void AppendValueUtf8(QByteArray& out, QStringView value, QChar separator, QChar delimiter, bool always);

// A number as a spreadsheet user types it: "3.5", "3,5", "1.234,5", "1,234.5", "-2".
bool ParseNumber(const QString& text, double& out);

// A date in a short date format written with d, m and y ("MM/DD/YY",
// "dd/mm/yyyy"); two-digit years fall within fifty years of today.
QDate ParseDate(const QString& text, const QString& shortDateFormat);

} // namespace csv
