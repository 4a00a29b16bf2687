#pragma once
// The script libraries of the program's dialogs: each declares its window
// class with the handlers scripts may name, and the one global routine that
// shows the dialog ("MsgErro", "AceitaNumero"...).
#include "platform/script/Library.h"

// The base of the nine: the name scripts load it by, and what it declares.
class TatDialogoLibrary : public script::TatScripterLibrary {
public:
    void Init(script::LibraryDefiner& definer) override;

protected:
    virtual void DefineJanela(script::ClassDefiner& classe) const = 0;
    virtual QString NomeJanela() const = 0;
    virtual void DefineRotina(script::LibraryDefiner& definer) const = 0;
};

#define VELMORA_BIBLIOTECA_DIALOGO(Classe)                                         \
    class Classe final : public TatDialogoLibrary {                                \
    public:                                                                        \
        QString LibraryName() const override;                                      \
                                                                                   \
    protected:                                                                     \
        void DefineJanela(script::ClassDefiner& classe) const override;            \
        QString NomeJanela() const override;                                       \
        void DefineRotina(script::LibraryDefiner& definer) const override;         \
    }

VELMORA_BIBLIOTECA_DIALOGO(TatUErroLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUInformacaoLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUPerguntaLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUAceitaNumeroLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUAceitaNomeDescricaoLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUAceitaDocumentoLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUAceitaDataLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUAceitaCodigoLibrary);
VELMORA_BIBLIOTECA_DIALOGO(TatUAceitaNumeroLoteLibrary);

#undef VELMORA_BIBLIOTECA_DIALOGO

// Enters the nine libraries in the engine's list: first each on its own, to
// be loaded by a uses clause, then all once more for every script engine,
// so every script sees them and naming one in uses is allowed but not needed.
void RegistraBibliotecasDialogos();
