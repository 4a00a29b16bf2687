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
