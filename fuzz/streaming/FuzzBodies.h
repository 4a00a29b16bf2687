#pragma once
// The bodies of the stream fuzz targets, shared with the regression test that
// replays the inputs that once failed. Any exception is a clean refusal; a
// crash, a sanitizer report or a leak is a fault.
#include "platform/rtti/Exceptions.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/rtti/Component.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline void FuzzBinaryReader(const uint8_t* data, size_t size, TComponent* pasteTarget)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        TReader r(bytes);
        if (TComponent* c = r.ReadRootComponent()) c->Free();
    } catch (const Exception&) {
    }
    try {
        TReader r(bytes);
        r.OnSetName = [pasteTarget](TComponent*, const QString& name) {
            return pasteTarget->FindComponent(name) ? QString() : name;
        };
        r.ReadComponents(pasteTarget, pasteTarget);
    } catch (const Exception&) {
    }
    pasteTarget->DestroyComponents();
    try {
        streaming::ObjectsBinaryToText(bytes);
    } catch (const Exception&) {
    }
}

inline void FuzzTextParser(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray binary;
    try {
        binary = streaming::ObjectsTextToBinary(text);
    } catch (const Exception&) {
        return;
    }
    // What the parser produced is a well-formed stream: it must convert back.
    streaming::ObjectsBinaryToText(binary);
}

// The converter's promise: a stream the exact conversion accepts gives a text
// that reads back to the very same bytes, and a text the parser accepts gives
// a stream that converts to text and back unchanged. A broken promise aborts;
// an exception where none is allowed escapes, which the fuzzer reports too.
inline void FuzzConversionRoundTrip(const uint8_t* data, size_t size)
{
    using streaming::TextFidelity;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray text;
    qsizetype pos = 0;
    bool accepted = true;
    try {
        streaming::ObjectBinaryToText(bytes, pos, text, TextFidelity::Exact);
    } catch (const Exception&) {
        accepted = false;
    }
    if (accepted) {
        QByteArray back;
        qsizetype tpos = 0;
        streaming::ObjectTextToBinary(text, tpos, back);
        if (back != bytes.left(pos)) std::abort();
    }
    QByteArray binary;
    qsizetype tpos = 0;
    try {
        streaming::ObjectTextToBinary(bytes, tpos, binary);
    } catch (const Exception&) {
        return;
    }
    QByteArray again;
    qsizetype bpos = 0;
    streaming::ObjectBinaryToText(binary, bpos, again, TextFidelity::Exact);
    QByteArray binary2;
    qsizetype p2 = 0;
    streaming::ObjectTextToBinary(again, p2, binary2);
    if (binary2 != binary) std::abort();
}
