#pragma once
// Small helpers shared by the data tests.
#include "platform/data/DBClient.h"

#include "support/QtGTest.h"
#include <gtest/gtest.h>
#include <memory>

struct FreeComponent {
    void operator()(TComponent* c) const { if (c) c->Free(); }
};
template <class T> using Owned = std::unique_ptr<T, FreeComponent>;

// A client dataset CODIGO (integer), NOME (string 20), SALDO (float), NASC (date)
// with the given rows, open.
inline TClientDataSet* MakePeople(TComponent* owner,
                                  const std::vector<std::tuple<int, QString, double, QDate>>& rows)
{
    auto* ds = new TClientDataSet(owner);
    ds->FieldDefs()->Add("CODIGO", ftInteger);
    ds->FieldDefs()->Add("NOME", ftString, 20);
    ds->FieldDefs()->Add("SALDO", ftFloat);
    ds->FieldDefs()->Add("NASC", ftDate);
    ds->CreateDataSet();
    for (auto& [c, n, s, d] : rows) {
        ds->Append();
        ds->FieldByName("CODIGO")->SetAsInteger(c);
        if (!n.isNull()) ds->FieldByName("NOME")->SetAsString(n);
        ds->FieldByName("SALDO")->SetAsFloat(s);
        if (d.isValid()) ds->FieldByName("NASC")->SetValue(d);
        ds->Post();
    }
    ds->First();
    return ds;
}

inline QStringList Column(TDataSet* ds, const QString& field)
{
    QStringList out;
    ds->First();
    while (!ds->Eof()) {
        out << ds->FieldByName(field)->AsString();
        ds->Next();
    }
    return out;
}

// A handler that records the event name each time it runs.
inline MethodRef Recorder(QStringList& log, const QString& name)
{
    return MethodRef(name, [&log, name](QVariantList&) { log << name; });
}
