#pragma once
// What the report benchmark and its plain Qt baseline share: the layout of
// the report (so both draw the same strings at the same places) and the
// measurements each process reports.
#include <QFile>
#include <QString>
#include <cstdio>

namespace benchreport {

// A4 portrait, 10 mm margins, in page pixels (96 per inch).
constexpr double kPageWidthMm = 210, kPageHeightMm = 297, kMarginMm = 10;
constexpr double kPx = 96.0 / 25.4;
constexpr double kHeaderHeight = 40, kDetailHeight = 18, kFooterHeight = 24;
struct Column { double left, width; int alignment; };
// ID, NOME, VALOR, DATA.
constexpr Column kColumns[] = {{0, 60, 0x22 /* right, top */}, {70, 300, 0x21}, {380, 120, 0x22}, {520, 120, 0x21}};

inline int LinesPerPage()
{
    const double room = (kPageHeightMm - 2 * kMarginMm) * kPx - kHeaderHeight - kFooterHeight;
    return int(room / kDetailHeight);
}

// The process's peak resident memory in kB.
inline long PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace benchreport
