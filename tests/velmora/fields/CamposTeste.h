#pragma once
// The program's windows as start-up makes them, with the data module's
// connection on a real database (an SQLite file, or a PostgreSQL server the
// test starts), a table T of ID (integer), NOME (string of 40) and OBS
// (memo), and the fields editor reached as a person reaches it.
#include "velmora/app/SessaoDesigner.h"

#include "DbServers.h"

#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "velmora/app/FormDados.h"
#include "velmora/dialogs/UInformacao.h"
#include "velmora/fields/BoxCampoNovo.h"
#include "velmora/fields/BoxCamposAdiciona.h"
#include "velmora/fields/FormCampos.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

class CamposTeste : public SessaoDesigner {
public:
    QString banco = QStringLiteral("sqlite");  // "sqlite" or "postgresql"
    QStringList textos;                         // the texts of the message boxes shown
    QStringList informacoes;                    // the texts of the information boxes
    std::function<int(QDialog&)> dialogo;       // answers the fields editor's dialogs
    RotinaMensagem informacaoAnterior;

    void SetUp() override
    {
        SessaoDesigner::SetUp();
        if (HasFatalFailure()) return;
        modal = [this](QDialog& d) {
            if (auto* caixa = dynamic_cast<QMessageBox*>(&d)) {
                textos << caixa->text();
                return int(QMessageBox::Ok);
            }
            return dialogo ? dialogo(d) : int(QDialog::Rejected);
        };
        informacaoAnterior = MensagemInformacaoRotina;
        MensagemInformacaoRotina = [this](const QString& titulo, const QString& m, bool) { informacoes << titulo + "|" + m; };
        ModoEdicao();
    }

    void TearDown() override
    {
        MensagemInformacaoRotina = informacaoAnterior;
        if (FormCampos) FormCampos->hide();
        SessaoDesigner::TearDown();
        QSqlDatabase::removeDatabase(QStringLiteral("apoio-campos"));
    }

    // Connects the data module's connection to the backend and runs `comandos` there.
    void Conecta(const QStringList& comandos)
    {
        TZConnection* c = FormDados->VConnection;
        if (c->Connected()) {
        } else if (banco == u"sqlite") {
            const QString arquivo = pasta.filePath(QStringLiteral("dados.db"));
            c->SetProtocol(QStringLiteral("sqlite"));
            c->SetDatabase(arquivo);
        } else {
            const dbtest::Backend& b = dbtest::Get(banco);
            ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
            c->SetProtocol(b.protocol);
            c->SetHostName(b.host);
            c->SetPort(b.port);
            c->SetDatabase(b.database);
            c->SetUser(b.user);
            c->SetPassword(b.password);
        }
        if (!c->Connected()) c->Connect();
        QSqlQuery q(c->SqlDatabase());
        for (const QString& sql : comandos) ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    // The table T (ID, NOME, OBS) with two rows, made anew.
    void CriaTabelaT()
    {
        Conecta({QStringLiteral("DROP TABLE IF EXISTS T"),
                 QStringLiteral("CREATE TABLE T (\"ID\" INTEGER, \"NOME\" VARCHAR(40), \"OBS\" TEXT)"),
                 QStringLiteral("INSERT INTO T VALUES (1, 'Ana', 'primeira'), (2, 'Bia', 'segunda')")});
    }

    // A query dropped from the palette, with its SQL.
    TZQuery* SoltaConsulta(const QString& sql, QPoint onde = QPoint(40, 8))
    {
        auto* q = As<TZQuery>(Solta("TelaComponentesDadosAcesso", "BDadosAcessoTQuery", onde));
        EXPECT_NE(q, nullptr);
        if (q) q->SQL()->SetText(sql);
        return q;
    }

    // The icon button that shows a non-visual component on the surface.
    static TControl* Icone(const TComponent* c)
    {
        for (TComponent* x : FormForma->ComponentList())
            if (auto* b = As<TControl>(x); b && b->Tag() == 65000 && b->Hint() == c->Name()) return b;
        return nullptr;
    }

    // "Editar Campos" from the designer's menu on the dataset's icon.
    void AbreEditorCampos(const TComponent* conjunto)
    {
        TControl* icone = Icone(conjunto);
        ASSERT_NE(icone, nullptr);
        ASSERT_TRUE(realinput::Activate(Superficie()));
        realinput::Click(icone->Widget(), QPoint(14, 14));
        realinput::Click(icone->Widget(), QPoint(14, 14), Qt::RightButton);
        QMenu* menu = MenuAberto();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(ClicaItem(menu, QStringLiteral("Editar Campos")));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormCampos));
    }

    // A command of the fields editor's popup menu.
    void Comando(const QString& texto)
    {
        ASSERT_TRUE(realinput::Activate(FormCampos));
        QWidget* lista = FormCampos->LCampos->viewport();
        realinput::Click(lista, QPoint(20, lista->height() - 8), Qt::RightButton);
        QMenu* menu = MenuAberto();
        ASSERT_EQ(menu, FormCampos->MenuSuspenso);
        ASSERT_TRUE(ClicaItem(menu, texto));
    }

    // Picks the items with those texts in a list, holding Ctrl as a person would.
    static void Escolhe(QListWidget* lista, const QStringList& textos)
    {
        for (const QString& t : textos) {
            const auto achados = lista->findItems(t, Qt::MatchExactly);
            ASSERT_EQ(achados.size(), 1) << t.toStdString();
            realinput::Click(lista->viewport(), lista->visualItemRect(achados.first()).center(), Qt::LeftButton,
                             Qt::ControlModifier);
        }
    }

    static QStringList Itens(const QListWidget* lista)
    {
        QStringList itens;
        for (int i = 0; i < lista->count(); ++i) itens << lista->item(i)->text();
        return itens;
    }

    // The components of the surface that are fields, by name.
    static QStringList NomesCampos()
    {
        QStringList nomes;
        for (TComponent* c : FormForma->ComponentList())
            if (As<TField>(c)) nomes << c->Name();
        return nomes;
    }

    // Tab until `alvo` has the keyboard focus, as a person moves through a dialog.
    static bool FocoPorTab(QWidget* alvo)
    {
        for (int i = 0; i < 30 && QApplication::focusWidget() != alvo; ++i) realinput::KeyTo(alvo, Qt::Key_Tab);
        return QApplication::focusWidget() == alvo;
    }

    // Chooses item `indice` of a drop-down list from the keyboard.
    static void EscolheNaLista(QComboBox* lista, int indice)
    {
        ASSERT_TRUE(FocoPorTab(lista));
        realinput::KeyTo(lista, Qt::Key_Home);
        for (int i = 0; i < indice; ++i) realinput::KeyTo(lista, Qt::Key_Down);
        ASSERT_EQ(lista->currentIndex(), indice);
    }

    // Types into a line edit or an editable list after clicking it.
    static void Digita(QWidget* campo, const QString& texto)
    {
        realinput::Click(campo, QPoint(8, campo->height() / 2));
        realinput::KeyTo(campo, Qt::Key_A, Qt::ControlModifier);
        realinput::KeyTo(campo, Qt::Key_Delete);
        realinput::TypeTo(campo, texto);
    }
};
