/*
 * Wraps a component stream in a resource envelope, unwraps it, and counts the stream's components
 * by a dry walk. Writing streams the root first and then adds the envelope under the root's name.
 * Reading goes the other way: the envelope check yields an offset, and a TReader starts there. The
 * count walks the same layout recursively but discards each value.
 */
#include "FormFile.h"
#include "Reader.h"
#include "Writer.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Exceptions.h"

#include <QtEndian>

namespace streaming {

QByteArray WrapFormResource(const QString& name, const QByteArray& stream)
{
    QByteArray out;
    // The fixed fields take 10 bytes (1 + 2 + 1 + 2 + 4), so even the longest name fits without a
    // second allocation.
    out.reserve(stream.size() + MaxResourceName + 11);
    out.append(char(0xFF));
    char word[2], dword[4];
    qToLittleEndian<quint16>(ResourceTypeRCData, word);
    out.append(word, 2);
    out.append(name.toUpper().left(MaxResourceName).toLatin1());
    out.append('\0');
    qToLittleEndian<quint16>(ResourceFlags, word);
    out.append(word, 2);
    qToLittleEndian<quint32>(quint32(stream.size()), dword);
    out.append(dword, 4);
    out.append(stream);
    return out;
}

qsizetype FormResourceDataOffset(const QByteArray& file)
{
    const auto invalid = [] { throw EReadError(QStringLiteral("Invalid stream format")); };
    if (file.size() < 3 || uchar(file[0]) != 0xFF) invalid();
    if (qFromLittleEndian<quint16>(file.constData() + 1) != ResourceTypeRCData) invalid();
    // The name starts at byte 3. For FORM1 the zero is at 8 and the stream starts at 8 + 7 = 15.
    qsizetype zero = file.indexOf('\0', 3);
    if (zero < 0 || file.size() < zero + 1 + 6) invalid();
    return zero + 1 + 6;  // name, flags word, size dword
}

namespace {
void Census(ValueReader& in, ComponentCensus& c, int depth)
{
    if (depth > MaxNesting) in.Error(QStringLiteral("Objects nested too deeply"));
    uint8_t flags;
    int64_t childPos;
    in.ReadPrefix(flags, childPos);
    const QByteArray cls = in.ReadShortStr();
    const QByteArray name = in.ReadShortStr();
    ++c.total;
    while (!in.EndOfList()) {
        in.ReadShortStr();
        in.ReadValue();
    }
    in.ReadListEnd();
    qsizetype children = 0;
    // Counted before the end marker is checked: a damaged stream still shows
    // how many it held.
    const auto note = [&] {
        if (children <= c.mostChildren) return;
        c.mostChildren = children;
        c.busiest = QString::fromLatin1(name.isEmpty() ? cls : name);
    };
    try {
        while (!in.EndOfList()) {
            // A child that fails has raised the total already but is not added to its parent's
            // children.
            Census(in, c, depth + 1);
            ++children;
        }
    } catch (...) {
        note();
        throw;
    }
    note();
    in.ReadListEnd();
}
} // namespace

ComponentCensus CountComponents(const QByteArray& data, qsizetype pos)
{
    // Declared outside the try, so counts gathered before a failure are still returned.
    ComponentCensus c;
    ValueReader in(data, pos);
    try {
        in.ReadSignature();
        Census(in, c, 0);
    } catch (const Exception&) {
    }
    return c;
}

QByteArray WriteFormFile(TComponent* root)
{
    QByteArray stream;
    TWriter writer(stream);
    writer.WriteRootComponent(root);
    return WrapFormResource(root->Name(), stream);
}

void ReadFormFile(const QByteArray& file, TComponent* root)
{
    // The envelope is checked before the reader exists, so a bad one leaves root untouched.
    TReader reader(file, FormResourceDataOffset(file));
    reader.ReadRootComponent(root);
}

} // namespace streaming
