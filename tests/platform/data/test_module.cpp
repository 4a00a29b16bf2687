// The data module stays free of widgets: the report engine, scripts and batch
// runs use datasets without a display.
#include "support/QtGTest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(DataModule, IncludesOnlyWhatItMayUse)
{
    QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/src/platform/data"));
    const QStringList files = dir.entryList({"*.h", "*.cpp"}, QDir::Files);
    // A wrong path would give an empty list, and the loop would then pass without checking
    // anything.
    ASSERT_FALSE(files.isEmpty());
    // The multiline option lets ^ match at every line, so every include in the text is found. The
    // captured part is the path without its quotes or brackets.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    // Matches from the start of the path. QAbstractItemView is refused, while QAbstractItemModel
    // passes because it has no "View".
    static const QRegularExpression forbidden(
        QStringLiteral(R"(^(QtWidgets/|QWidget|QApplication|QDialog|QMainWindow|QAbstract.*View|platform/(controls|dbcontrols|report)/|velmora/))"));
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = include.globalMatch(text); it.hasNext();) {
            QString header = it.next().captured(1);
            EXPECT_FALSE(forbidden.match(header).hasMatch()) << name.toStdString() << " includes " << header.toStdString();
        }
    }
}
