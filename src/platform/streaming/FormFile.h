#pragma once
// Form files: one component stream inside the classic 16-bit resource entry
// (0xFF, type 10, zero-terminated upper-case name, flags 0x1030, 32-bit size).
#include <QByteArray>
#include <QString>

class TComponent;
class TReader;

namespace streaming {

inline constexpr int ResourceTypeRCData = 10;
inline constexpr int ResourceFlags = 0x1030;
inline constexpr int MaxResourceName = 63;

// The envelope around a stream, named by `name` upper-cased and cut to 63 characters.
QByteArray WrapFormResource(const QString& name, const QByteArray& stream);
// Where the stream starts; checks the 0xFF marker and the type, else throws
// EReadError "Invalid stream format".
qsizetype FormResourceDataOffset(const QByteArray& file);

// The components of a stream, counted without creating any, so a caller can
// refuse a stream past its limits before anything is built.
struct ComponentCensus {
    qsizetype total = 0;         // every component, the root included
    qsizetype mostChildren = 0;  // the most components nested directly in one
    QString busiest;             // that one's name (its class when unnamed)
};
// Counts the object at `pos` (signature first). Stops quietly where the
// stream is damaged: the reader reports the damage in its own words.
ComponentCensus CountComponents(const QByteArray& data, qsizetype pos);

// The whole file of `root`, named after it.
QByteArray WriteFormFile(TComponent* root);
// Reads a form file into `root`, which keeps its identity and takes the file's
// name, properties and components. Readers that need handlers use
// FormResourceDataOffset and a TReader of their own.
void ReadFormFile(const QByteArray& file, TComponent* root);

} // namespace streaming
