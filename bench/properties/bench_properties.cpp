// Selects a control in the property editor (which refills the grid with every
// property path and value text) and, side by side, lists the same control's
// properties and values straight from the RTTI table. Prints the median time of
// each, the number of rows and the ratio (grid / raw).
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/rtti/PropAccess.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/properties/PropriedadeTexto.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/scripting/FormMensagens.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <vector>
#include "../support/BenchTiming.h"

using bench::Millis;
using bench::Median;

using bench::Clock;

// The raw listing: every published non-event property and, for objects, their
// own properties, each value read as a variant and turned into text.
int ListaCrua(TObject* objeto, int nivel, QStringList& saida)
{
    int n = 0;
    for (const PropInfo* p : rtti::GetPropList(objeto)) {
        if (p->Kind() == TypeKind::Method) continue;
        const QVariant v = rtti::GetPropValue(objeto, p);
        saida << p->name + QLatin1Char('=') + v.toString();
        ++n;
        if (p->Kind() == TypeKind::Class && nivel < 3) {
            const ClassInfo* c = p->type->ClassType();
            TObject* contido = rtti::GetObjectProp(objeto, p);
            if (c && !c->IsComponentClass() && contido) n += ListaCrua(contido, nivel + 1, saida);
        }
    }
    return n;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitApplication();
    TForm forma(nullptr);
    forma.SetName(QStringLiteral("Form1"));
    // The registered control whose listing comes closest to 80 rows; two of
    // it, so each selection refills the grid.
    controls::RegisterClasses();
    const ClassInfo* escolhida = nullptr;
    int melhor = 1 << 30;
    for (const ClassInfo* c : rtti::RegisteredClasses()) {
        if (!c->CanCreate() || !c->InheritsFrom(TControl::StaticClass()) || c->InheritsFrom(TCustomForm::StaticClass())) continue;
        TComponent* prova = rtti::CreateComponent(c->Name(), &forma);
        const int n = int(inspetor::ListaDePropriedades(prova).size());
        if (std::abs(n - 80) < melhor) { melhor = std::abs(n - 80); escolhida = c; }
        prova->Free();
    }
    TComponent* a = rtti::CreateComponent(escolhida->Name(), &forma);
    a->SetName(QStringLiteral("Alvo1"));
    TComponent* b = rtti::CreateComponent(escolhida->Name(), &forma);
    b->SetName(QStringLiteral("Alvo2"));
    std::printf("control: %s\n", qPrintable(escolhida->Name()));
    // The project window, as far as the property editor asks it: the surface.
    struct Projeto : ProjetoMinimo {
        TComponent* superficie = nullptr;
        TComponent* Superficie() const override { return superficie; }
    } projeto;
    projeto.superficie = &forma;
    Ferramentas().Instala(&projeto);
    FormMensagens = new TFormMensagens();
    FormPropriedades = new TFormPropriedades();
    FormPropriedades->show();
    QApplication::processEvents();

    constexpr int Rodadas = 200;
    std::vector<double> grade, crua;
    int linhas = 0, itens = 0;
    for (int i = 0; i < Rodadas; ++i) {
        const QString nome = i % 2 ? QStringLiteral("Alvo1") : QStringLiteral("Alvo2");
        grade.push_back(Millis([&] { FormPropriedades->SelecionaComponente(nome, true); }));
        linhas = FormPropriedades->GPropriedades->RowCount() - 1;
        TObject* alvo = i % 2 ? static_cast<TObject*>(a) : b;
        crua.push_back(Millis([&] {
            QStringList saida;
            itens = ListaCrua(alvo, 1, saida);
        }));
    }
    const double g = Median(grade), c = Median(crua);
    std::printf("rows in the grid: %d (raw listing: %d)\n", linhas, itens);
    std::printf("select and refill the grid: %.3f ms (median of %d; target under 10 ms)\n", g, Rodadas);
    std::printf("raw RTTI listing:           %.3f ms\n", c);
    std::printf("ratio grid / raw: %.1f\n", c > 0 ? g / c : 0.0);
    delete FormPropriedades;
    delete FormMensagens;
    Ferramentas().Retira(&projeto);
    return 0;
}
