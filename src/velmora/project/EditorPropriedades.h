#pragma once
// What the other windows ask of the property editor to keep its component
// list and its current component in step with the surface. The property
// editor window implements it and installs itself with DefineEditorPropriedades.
#include <QString>

class TComponent;

class IEditorPropriedades {
public:
    virtual ~IEditorPropriedades() = default;
    // Reads the surface's component list anew.
    virtual void AtualizaListaComponentes() = 0;
    virtual void AdicionaComponente(const QString& nome, const QString& classe) = 0;
    // Takes a component out of the list; with prefixo, by the start of its entry.
    virtual void RemoveComponente(const QString& nome, bool prefixo) = 0;
    // Makes the named component of the surface the current one; force refills
    // the grid even when it already is.
    virtual void SelecionaComponente(const QString& nome, bool force) = 0;
    virtual TComponent* ComponenteSelecionado() const = 0;
    // The string-list dialog on the current component's "Items" row.
    virtual void EditaItens() = 0;
    virtual void Mostra() = 0;
    virtual void Fecha() = 0;
};

// Until the property editor installs itself: keeps only which component of
// the surface is current, so the commands that act on it still work.
class EditorPropriedadesMinimo : public IEditorPropriedades {
public:
    void AtualizaListaComponentes() override {}
    void AdicionaComponente(const QString&, const QString&) override {}
    void RemoveComponente(const QString&, bool) override {}
    void SelecionaComponente(const QString& nome, bool) override { selecionado_ = nome; }
    TComponent* ComponenteSelecionado() const override;
    void EditaItens() override {}
    void Mostra() override {}
    void Fecha() override {}

private:
    QString selecionado_;
};

IEditorPropriedades& EditorPropriedades();
// nullptr restores the minimal one.
void DefineEditorPropriedades(IEditorPropriedades* editor);
