/*
 * Builds a small exception tree on std::exception. The root keeps the message as a QString and as
 * UTF-8, and the macro makes the other classes, which differ only in base and reported name.
 * Catching EFilerError also catches EReadError and EWriteError, and catching Exception gets them
 * all.
 */
#pragma once
// Exception classes, named as Pascal code knows them, so scripts and messages
// can report the class as well as the text.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& Message() const { return message_; }
    virtual const char* ClassName() const { return "Exception"; }
    // The pointer refers to the stored member, so it stays valid as long as the exception object
    // does.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    // Must stay declared after message_: members are initialised in this order, and the conversion
    // reads message_.
    std::string utf8_;
};

// The inherited constructor takes the message, and #Name turns the class name into the text that
// ClassName returns.
#define VELMORA_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                          \
    public:                                                             \
        using Base::Base;                                               \
        const char* ClassName() const override { return #Name; }        \
    }

VELMORA_EXCEPTION(EComponentError, Exception);
VELMORA_EXCEPTION(EPropertyError, Exception);
VELMORA_EXCEPTION(EConvertError, Exception);
VELMORA_EXCEPTION(EClassNotFound, Exception);
VELMORA_EXCEPTION(EStringListError, Exception);
VELMORA_EXCEPTION(EListError, Exception);
VELMORA_EXCEPTION(EFilerError, Exception);
VELMORA_EXCEPTION(EReadError, EFilerError);
VELMORA_EXCEPTION(EWriteError, EFilerError);
VELMORA_EXCEPTION(EInvalidOperation, Exception);
VELMORA_EXCEPTION(EInvalidGraphic, Exception);
VELMORA_EXCEPTION(EParserError, Exception);
