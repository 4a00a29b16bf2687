/*
 * Keeps a process-wide list of editor factories and picks one for a property. Registration stores
 * each key with a weight computed once; the choice scans the list, tests keys against the object
 * and property, and keeps the heaviest match. Registration must therefore come before the first
 * lookup that needs it.
 */
#include "RegistroEditores.h"
#include "PropriedadeTexto.h"

#include "platform/rtti/ClassInfo.h"
#include "platform/rtti/Object.h"

#include <vector>

namespace inspetor {
namespace {

struct Entrada {
    ChaveEditor chave;
    FabricaEditor fabrica;
    int peso;
};

// Built on first use, so registration works even during static initialisation.
std::vector<Entrada>& Entradas()
{
    static std::vector<Entrada> entradas;
    return entradas;
}

int Peso(const ChaveEditor& c)
{
    // Each weight exceeds the sum of those below it: a name alone scores 8, while class, declared
    // class and kind together score 7.
    return (c.propriedade.isEmpty() ? 0 : 8) + (c.classe.isEmpty() ? 0 : 4) +
           (c.classesDeclaradas.isEmpty() ? 0 : 2) + (c.tipos.isEmpty() && c.referencia == Referencia::Qualquer ? 0 : 1);
}

QString ClasseDeclarada(const PropInfo* p)
{
    const ClassInfo* c = p->type ? p->type->ClassType() : nullptr;
    return c ? c->Name() : (p->type ? p->type->name : QString());
}

bool Serve(const ChaveEditor& c, const TObject* objeto, const PropInfo* p)
{
    if (!c.tipos.isEmpty() && !c.tipos.contains(p->Kind())) return false;
    if (!c.propriedade.isEmpty() && c.propriedade.compare(p->name, Qt::CaseInsensitive) != 0) return false;
    if (!c.classe.isEmpty()) {
        const bool mesma = objeto->ClassName().compare(c.classe, Qt::CaseInsensitive) == 0;
        // Descendants match only with `herdada`, which does not lower the weight.
        if (!mesma && !(c.herdada && objeto->InheritsFrom(c.classe))) return false;
    }
    if (c.referencia != Referencia::Qualquer) {
        if (p->Kind() != TypeKind::Class) return false;
        if (EhReferencia(p) != (c.referencia == Referencia::Sim)) return false;
    }
    if (!c.classesDeclaradas.isEmpty()) {
        if (p->Kind() != TypeKind::Class) return false;
        const QString declarada = ClasseDeclarada(p);
        bool achou = false;
        for (const QString& d : c.classesDeclaradas) achou |= d.compare(declarada, Qt::CaseInsensitive) == 0;
        if (!achou) return false;
    }
    return true;
}

} // namespace

void RegistraEditor(const ChaveEditor& chave, FabricaEditor fabrica)
{
    Entradas().push_back({chave, std::move(fabrica), Peso(chave)});
}

// The pointer refers into the list, so a later registration or clearing can invalidate it.
const FabricaEditor* EscolheFabrica(const TObject* objeto, const PropInfo* p)
{
    if (!objeto || !p) return nullptr;
    const Entrada* melhor = nullptr;
    // The strict comparison lets the earlier of two equal weights win.
    for (const Entrada& e : Entradas())
        if ((!melhor || e.peso > melhor->peso) && Serve(e.chave, objeto, p)) melhor = &e;
    return melhor ? &melhor->fabrica : nullptr;
}

void LimpaRegistroEditores() { Entradas().clear(); }

} // namespace inspetor
