#pragma once
// The one object through which the tool windows reach each other: the
// project window with its design surface, the property editor, the messages
// window and the fields editor. Each offers a small interface, installs it
// when it is made and takes it back when it goes; a tool that is not there
// (before start-up made it, in a batch run, in a test of one window) is
// answered by a harmless stand-in, so no window needs another's header or a
// null check to keep the others in step.
#include <QString>
#include <QStringList>
#include <optional>

class TComponent;

// Icon buttons: a non-visual component is shown on the surface by a control
// carrying this Tag, whose Hint is the component's name.
inline constexpr int TagIcone = 65000;
// Whether `c` is such an icon button.
bool EhIcone(const TComponent* c);

// What the others ask of the property editor to keep its component list and
// its current component in step with the surface.
class IPropriedades {
public:
    virtual ~IPropriedades() = default;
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

// Without a property editor: keeps only which component of the surface is
// current, so the commands that act on it still work.
class PropriedadesMinimo : public IPropriedades {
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

// What the others ask of the project window and its design surface.
class IProjeto {
public:
    virtual ~IProjeto() = default;
    // The current design surface, nullptr when there is none.
    virtual TComponent* Superficie() const = 0;
    // The project window's height and the width of its PSuporte panel, which
    // place the property editor; nothing without a project window.
    virtual std::optional<int> AlturaProjeto() const = 0;
    virtual std::optional<int> LarguraSuporte() const = 0;
    // A non-visual component was renamed: its icon's Hint follows.
    virtual void RenomeiaIcone(const QString& antigo, const QString& novo) = 0;
    // The designer's grab handles follow a control that changed its bounds.
    virtual void RepositionGrabHandles() = 0;
    // A dataset's field names and the tables of the shared connection, for
    // the property editor's lists.
    virtual QStringList NomesCampos(TComponent* conjunto) const = 0;
    virtual QStringList NomesTabelas() const = 0;
    // The interface language id.
    virtual int Idioma() const = 0;
    // The surface holds unsaved changes.
    virtual void Alterou() = 0;
    // The property editor's Fields tab chose a binding: the next data-aware
    // report text (memo) dropped shows `campo` of `fonte`.
    virtual void PreparaCampoPendente(TComponent* fonte, const QString& campo, bool memo) = 0;
};

class ProjetoMinimo : public IProjeto {
public:
    TComponent* Superficie() const override { return nullptr; }
    std::optional<int> AlturaProjeto() const override { return std::nullopt; }
    std::optional<int> LarguraSuporte() const override { return std::nullopt; }
    void RenomeiaIcone(const QString&, const QString&) override {}
    void RepositionGrabHandles() override {}
    QStringList NomesCampos(TComponent*) const override { return {}; }
    QStringList NomesTabelas() const override { return {}; }
    int Idioma() const override { return 1046; }
    void Alterou() override {}
    void PreparaCampoPendente(TComponent*, const QString&, bool) override {}
};

// The messages window: where property write errors and reading warnings go.
class IMensagens {
public:
    virtual ~IMensagens() = default;
    // Shows the window and appends the text as a numbered line.
    virtual void AdicionaMensagem(const QString& texto) = 0;
};

// Without a messages window a message still reaches the developer's console.
class MensagensMinimo : public IMensagens {
public:
    void AdicionaMensagem(const QString& texto) override;
};

// The fields editor.
class ICampos {
public:
    virtual ~ICampos() = default;
    // Opens the editor on a dataset of the surface.
    virtual void Edita(TComponent* conjunto) = 0;
};

class CamposMinimo : public ICampos {
public:
    void Edita(TComponent*) override {}
};

class TFerramentas {
public:
    IPropriedades& Propriedades() const { return *propriedades_; }
    IProjeto& Projeto() const { return *projeto_; }
    IMensagens& Mensagens() const { return *mensagens_; }
    ICampos& Campos() const { return *campos_; }

    // A tool offers itself; nullptr puts the stand-in back.
    void Instala(IPropriedades* f) { propriedades_ = f ? f : &propriedadesMinimo_; }
    void Instala(IProjeto* f) { projeto_ = f ? f : &projetoMinimo_; }
    void Instala(IMensagens* f) { mensagens_ = f ? f : &mensagensMinimo_; }
    void Instala(ICampos* f) { campos_ = f ? f : &camposMinimo_; }
    // A tool going away takes itself back; another one installed since stays.
    void Retira(IPropriedades* f) { if (propriedades_ == f) propriedades_ = &propriedadesMinimo_; }
    void Retira(IProjeto* f) { if (projeto_ == f) projeto_ = &projetoMinimo_; }
    void Retira(IMensagens* f) { if (mensagens_ == f) mensagens_ = &mensagensMinimo_; }
    void Retira(ICampos* f) { if (campos_ == f) campos_ = &camposMinimo_; }
    // Every tool back to its stand-in: the windows are about to go, and
    // none may reach another while they do.
    void RetiraTodas();

private:
    PropriedadesMinimo propriedadesMinimo_;
    ProjetoMinimo projetoMinimo_;
    MensagensMinimo mensagensMinimo_;
    CamposMinimo camposMinimo_;
    IPropriedades* propriedades_ = &propriedadesMinimo_;
    IProjeto* projeto_ = &projetoMinimo_;
    IMensagens* mensagens_ = &mensagensMinimo_;
    ICampos* campos_ = &camposMinimo_;
};

TFerramentas& Ferramentas();
