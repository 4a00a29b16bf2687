#pragma once
// The project window as the property editor reaches it through the tool hub,
// played by the test: the surface it designs, the sizes that place the
// editor, the language, and what the editor tells it.
#include "velmora/app/Ferramentas.h"

#include <QString>
#include <functional>

struct ProjetoFalso : ProjetoMinimo {
    TComponent* superficie = nullptr;
    std::optional<int> altura, largura;
    int idioma = 1046;
    std::function<void()> alterou;
    std::function<void(const QString& antigo, const QString& novo)> renomeiaIcone;

    TComponent* Superficie() const override { return superficie; }
    std::optional<int> AlturaProjeto() const override { return altura; }
    std::optional<int> LarguraSuporte() const override { return largura; }
    int Idioma() const override { return idioma; }
    void Alterou() override
    {
        if (alterou) alterou();
    }
    void RenomeiaIcone(const QString& antigo, const QString& novo) override
    {
        if (renomeiaIcone) renomeiaIcone(antigo, novo);
    }
};
