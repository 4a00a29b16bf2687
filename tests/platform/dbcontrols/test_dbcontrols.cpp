// Field controls worked by real input over a SQLite table: what is typed
// reaches the database, what a field refuses keeps the user's text and writes
// nothing, a server error on post keeps the edit, choices store their values,
// lookups show one field and store another.
#include "DbControlsTestUtil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace {

// The cast is unchecked, so this may be called only for a control whose widget is a QLineEdit.
QString LineText(TControl* c) { return static_cast<QLineEdit*>(c->Widget())->text(); }

TEST_F(DbWindow, TypingInADBEditReachesTheDatabase)
{
    auto* nome = Make<TDBEdit>("NOME", 10, 10);
    auto* saldo = Make<TDBEdit>("SALDO", 10, 40);
    auto* other = Make<TEdit>(nullptr, 10, 70);
    ShowForm();
    query->Open();
    query->FieldByName("SALDO")->SetDisplayFormat(QStringLiteral("#,##0.00"));
    query->First();  // the controls show the format from the next record change
    EXPECT_EQ(LineText(nome), "Ana");
    EXPECT_EQ(LineText(saldo), "10.50") << "not focused: the display format";

    TypeOver(nome, QStringLiteral("Zeca"));
    EXPECT_EQ(query->State(), dsEdit) << "typing starts the edit (AutoEdit)";
    // One click tests both sides of a focus change: nome, which is left, writes its text to the
    // field, and saldo, which is entered, swaps the formatted text for the plain one.
    realinput::Click(saldo->Widget(), QPoint(10, 10));
    EXPECT_EQ(LineText(saldo), "10.5") << "focused: the plain edit text";
    EXPECT_EQ(query->FieldByName("NOME")->AsString(), "Zeca") << "leaving the edit writes the field";
    EXPECT_EQ(ReadBack("SELECT nome FROM clientes WHERE codigo = 1").toString(), "Ana") << "not posted yet";

    // Saldo already has the focus from the click above, so selecting all and typing is enough.
    realinput::KeyTo(saldo->Widget(), Qt::Key_A, Qt::ControlModifier);
    realinput::TypeTo(saldo->Widget(), QStringLiteral("1234.5"));
    realinput::Click(other->Widget(), QPoint(5, 5));
    // With the format #,##0.00, the typed 1234.5 is shown as 1,234.50 once the focus has left; the
    // stored number stays 1234.5.
    EXPECT_EQ(LineText(saldo), "1,234.50");
    query->Post();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(ReadBack("SELECT nome FROM clientes WHERE codigo = 1").toString(), "Zeca");
    EXPECT_DOUBLE_EQ(ReadBack("SELECT saldo FROM clientes WHERE codigo = 1").toDouble(), 1234.5);

    query->Next();
    EXPECT_EQ(LineText(nome), "Bruno") << "the edit follows the record";
}

TEST_F(DbWindow, AutoEditOffRefusesTypingInBrowseState)
{
    auto* nome = Make<TDBEdit>("NOME", 10, 10);
    ShowForm();
    query->Open();
    // With AutoEdit off, keys do not move the dataset out of browse state, so the same typing is
    // refused first and accepted after Edit is called on the query.
    source->SetAutoEdit(false);
    TypeOver(nome, QStringLiteral("xyz"));
    EXPECT_EQ(LineText(nome), "Ana");
    EXPECT_EQ(query->State(), dsBrowse);
    query->Edit();
    TypeOver(nome, QStringLiteral("xyz"));
    EXPECT_EQ(LineText(nome), "xyz") << "an edit started elsewhere lets the user type";
}

// A value the field refuses: its message, the user's text kept for correction,
// the focus back in the control, nothing in the field or the database.
struct Refusal {
    // Used to look up the field, where case does not matter; column is the name that goes into the
    // SQL for ReadBack.
    const char* field;
    const char* typed;
    // A part of the expected message, matched with contains, so the words around it may vary.
    const char* message;
    const char* column;
};

class RefusedInput : public DbWindow, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedInput, KeepsTheTextAndWritesNothing)
{
    const Refusal r = GetParam();
    auto* edit = Make<TDBEdit>(r.field, 10, 10);
    auto* other = Make<TEdit>(nullptr, 10, 70);
    ShowForm();
    query->Open();
    // The column itself allows null, so the case with an empty name is refused because of this
    // setting on the field, not by the database.
    query->FieldByName("NOME")->SetRequired(true);
    // Two states are kept for comparison: the value the dataset holds for the field, and the value
    // in the file as a second connection reads it.
    const QVariant before = query->FieldByName(QString::fromLatin1(r.field))->Value();
    const QVariant stored = ReadBack(QStringLiteral("SELECT %1 FROM clientes WHERE codigo = 1").arg(r.column));

    TypeOver(edit, QString::fromUtf8(r.typed));
    realinput::Click(other->Widget(), QPoint(5, 5));
    // Lets queued events run, so that the focus has settled before it is checked.
    Settle();
    // Exactly one message: the focus going away and coming back must not report the same refusal
    // twice.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(r.message))) << errors[0].toStdString();
    EXPECT_EQ(LineText(edit), QString::fromUtf8(r.typed));
    EXPECT_EQ(QApplication::focusWidget(), edit->Widget()) << "the focus comes back for correction";
    EXPECT_EQ(query->FieldByName(QString::fromLatin1(r.field))->Value(), before);

    // A post asked for meanwhile is refused by the same check and writes nothing.
    EXPECT_THROW(query->Post(), Exception);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(LineText(edit), QString::fromUtf8(r.typed));
    query->Cancel();
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT %1 FROM clientes WHERE codigo = 1").arg(r.column)), stored);
}

// The long name has 33 characters against the 20 of its column, a limit SQLite itself does not
// enforce, and 31 February is a well-formed date that does not exist. Test names join the field
// and the index, giving NOME2 and NOME4, because two cases share a field and GoogleTest needs
// unique names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    ::testing::Values(Refusal{"CODIGO", "12x", "not a valid integer value for field 'codigo'", "codigo"},
                      Refusal{"SALDO", "abc", "not a valid floating point value", "saldo"},
                      Refusal{"NOME", "Um nome longo demais para o campo", "at most 20 characters", "nome"},
                      Refusal{"NASC", "31/02/2020", "not a valid date and time value", "nasc"},
                      Refusal{"NOME", "", "Field 'nome' must have a value", "nome"}),
    [](const auto& info) { return std::string(info.param.field) + std::to_string(info.index); });

TEST_F(DbWindow, AServerErrorOnPostKeepsTheRecordInEditState)
{
    auto* codigo = Make<TDBEdit>("CODIGO", 10, 10);
    auto* other = Make<TEdit>(nullptr, 10, 70);
    ShowForm();
    query->Open();
    // 2 is Bruno's key. As an integer it is valid, so the field takes it without a message when
    // the focus leaves, and the clash shows up when the database gets the update.
    TypeOver(codigo, QStringLiteral("2"));
    realinput::Click(other->Widget(), QPoint(5, 5));
    ASSERT_TRUE(errors.isEmpty());
    // Written out instead of using EXPECT_THROW because the message is checked too; a Post that
    // returns normally is reported as a failure.
    try {
        query->Post();
        ADD_FAILURE() << "a duplicate key was posted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("UNIQUE constraint failed"))) << e.Message().toStdString();
    }
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(LineText(codigo), "2") << "nothing typed is lost";
    // Finds Bruno's row alone, so the refused update has left no second row with that key.
    EXPECT_EQ(ReadBack("SELECT count(*) FROM clientes WHERE codigo = 2").toInt(), 1);
    EXPECT_EQ(ReadBack("SELECT nome FROM clientes WHERE codigo = 1").toString(), "Ana");
}

TEST_F(DbWindow, ChoiceControlsStoreTheirValues)
{
    auto* ativo = Make<TDBCheckBox>("ATIVO", 10, 10);
    // The checked values are a list separated by semicolons: a field holding either S or Sim shows
    // as checked.
    ativo->SetValueChecked(QStringLiteral("S;Sim"));
    ativo->SetValueUnchecked(QStringLiteral("N"));
    auto* grupo = Make<TDBRadioGroup>("CIDADE", 10, 40);
    // Replaces the bounds from Make, whose height of 24 is too small for three buttons to be
    // clicked.
    grupo->SetBounds(10, 40, 200, 100);
    grupo->Items()->SetStrings({QStringLiteral("Recife"), QStringLiteral("Olinda"), QStringLiteral("Caruaru")});
    // Values match items by position: the field's 20 is at index 1, so Olinda is selected, and
    // choosing Caruaru at index 2 stores 30.
    grupo->Values()->SetStrings({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    auto* lista = Make<TDBListBox>("NOME", 250, 10);
    lista->SetHeight(90);
    lista->Items()->SetStrings({QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Zuleica")});
    ShowForm();
    query->Open();
    EXPECT_TRUE(ativo->Checked()) << "'S' is among the checked values";
    EXPECT_EQ(grupo->ItemIndex(), 1) << "20 is Olinda's value";
    EXPECT_EQ(lista->ItemIndex(), 0);

    realinput::Click(ativo->Widget(), QPoint(8, 10));
    EXPECT_EQ(query->FieldByName("ATIVO")->AsString(), "N");
    QRadioButton* caruaru = grupo->Button(2);
    realinput::Click(caruaru, QPoint(6, caruaru->height() / 2));
    EXPECT_EQ(query->FieldByName("CIDADE")->AsInteger(), 30);
    auto* lw = static_cast<QListWidget*>(lista->Widget());
    // Item positions are relative to the viewport of the list, so the click goes there and not to
    // the list widget itself.
    realinput::Click(lw->viewport(), lw->visualItemRect(lw->item(2)).center());
    EXPECT_EQ(query->FieldByName("NOME")->AsString(), "Zuleica");
    query->Post();
    // Joining the columns checks all three in one read: N, 30 and Zuleica give N30Zuleica. A null
    // in any of them would make the whole result null.
    EXPECT_EQ(ReadBack("SELECT ativo || cidade || nome FROM clientes WHERE codigo = 1").toString(), "N30Zuleica");

    // The last row is Carla's, where ativo and cidade are null: the box goes grey and no radio
    // button is selected.
    query->Last();
    EXPECT_EQ(ativo->State(), cbGrayed) << "a null value is neither";
    EXPECT_EQ(grupo->ItemIndex(), -1);
}

TEST_F(DbWindow, LookupComboShowsTheListFieldAndStoresTheKey)
{
    auto* cidades = new TZQuery(form);
    cidades->SetConnection(conn);
    // Sorting by name puts the rows in an order unlike that of the keys: Caruaru 30, Olinda 20,
    // Recife 10. A control that mixed up row and key would therefore show the wrong city.
    cidades->SQL()->SetText(QStringLiteral("SELECT id, nome FROM cidades ORDER BY nome"));
    auto* cidadesDs = new TDataSource(form);
    cidadesDs->SetDataSet(cidades);
    auto* combo = Make<TDBLookupComboBox>("CIDADE", 10, 10);
    combo->SetListSource(cidadesDs);
    combo->SetKeyField(QStringLiteral("ID"));
    combo->SetListField(QStringLiteral("NOME"));
    auto* list = Make<TDBLookupListBox>("CIDADE", 10, 50);
    list->SetHeight(80);
    list->SetListSource(cidadesDs);
    list->SetKeyField(QStringLiteral("ID"));
    list->SetListField(QStringLiteral("NOME"));
    ShowForm();
    cidades->Open();
    query->Open();
    auto* qc = static_cast<QComboBox*>(combo->Widget());
    ASSERT_EQ(qc->count(), 3);
    EXPECT_EQ(qc->itemText(0), "Caruaru");
    EXPECT_EQ(qc->currentText(), "Olinda") << "key 20";
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(cidades->RecNo(), 1) << "filling the list leaves its record alone";

    realinput::Click(qc, QPoint(20, 10));
    QTest::qWait(50);
    QAbstractItemView* popup = qc->view();
    ASSERT_TRUE(popup->isVisible());
    // Row 2 is Recife, whose key is 10. The field must get that key, not the row number or the
    // name.
    realinput::Click(popup->viewport(), popup->visualRect(popup->model()->index(2, 0)).center());
    EXPECT_EQ(qc->currentText(), "Recife");
    EXPECT_EQ(query->FieldByName("CIDADE")->AsInteger(), 10) << "the key is stored";
    // Both controls are bound to CIDADE, so a choice made in the combo must move the list box as
    // well, before anything is posted.
    EXPECT_EQ(list->ItemIndex(), 2) << "the other control follows the field";
    query->Post();
    EXPECT_EQ(ReadBack("SELECT cidade FROM clientes WHERE codigo = 1").toInt(), 10);
}

TEST_F(DbWindow, LookupControlsWithSeveralListFieldsShowThemAsColumns)
{
    Exec("ALTER TABLE cidades ADD COLUMN uf VARCHAR(2)");
    Exec("UPDATE cidades SET uf = 'PE'");
    // The only row with another state, so a state read from the wrong row would show. By name it
    // sorts first, ahead of Caruaru, Olinda and Recife.
    Exec("INSERT INTO cidades VALUES (40, 'Campina Grande', 'PB')");
    auto* cidades = new TZQuery(form);
    cidades->SetConnection(conn);
    cidades->SQL()->SetText(QStringLiteral("SELECT id, nome, uf FROM cidades ORDER BY nome"));
    auto* cidadesDs = new TDataSource(form);
    cidadesDs->SetDataSet(cidades);
    auto* combo = Make<TDBLookupComboBox>("CIDADE", 10, 10);
    combo->SetListSource(cidadesDs);
    combo->SetKeyField(QStringLiteral("ID"));
    // The space after the first semicolon must not become part of a field name; the list still has
    // to give three columns, with the state as the second.
    combo->SetListField(QStringLiteral("NOME; UF;ID"));
    auto* list = Make<TDBLookupListBox>("CIDADE", 10, 50);
    list->SetBounds(10, 50, 300, 100);
    list->SetListSource(cidadesDs);
    list->SetKeyField(QStringLiteral("ID"));
    list->SetListField(QStringLiteral("NOME;UF"));
    ShowForm();
    cidades->Open();
    query->Open();
    auto* qc = static_cast<QComboBox*>(combo->Widget());
    EXPECT_EQ(qc->currentText(), "Olinda") << "the first list field in the edit part";

    realinput::Click(qc, QPoint(20, 10));
    QTest::qWait(50);
    QAbstractItemView* popup = qc->view();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->columnCount(), 3);
    // Every column of a row is shown whole inside the drop-down.
    for (int c = 0; c < 3; ++c) {
        const QRect cell = popup->visualRect(popup->model()->index(0, c));
        EXPECT_TRUE(popup->viewport()->rect().contains(cell)) << "column " << c;
    }
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), "Campina Grande");
    EXPECT_EQ(popup->model()->index(0, 1).data().toString(), "PB");
    EXPECT_EQ(popup->model()->index(0, 2).data().toString(), "40");
    // A click on any column picks the row.
    realinput::Click(popup->viewport(), popup->visualRect(popup->model()->index(0, 1)).center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(qc->currentText(), "Campina Grande");
    EXPECT_EQ(query->FieldByName("CIDADE")->AsInteger(), 40);
    query->Post();
    EXPECT_EQ(ReadBack("SELECT cidade FROM clientes WHERE codigo = 1").toInt(), 40);

    // The list box draws each row's state after the widest name.
    auto* ql = static_cast<QListWidget*>(list->Widget());
    ASSERT_EQ(ql->count(), 4);
    EXPECT_EQ(ql->item(3)->text(), "Recife");
    // The first x that lies past every name: the width of the longest one plus a few pixels on
    // either side. Dark pixels from here on belong to the second column.
    const int pastNames = 3 + ql->fontMetrics().horizontalAdvance(QStringLiteral("Campina Grande")) + 4;
    // On a scaled screen the grab has more pixels than the viewport has units; scaling it back
    // lets positions from visualItemRect be used as pixel coordinates.
    const QImage shot = ql->viewport()->grab().toImage().scaled(ql->viewport()->size());
    // The field holds 40, which is row 0, so row 3 is not the selected one and a dark highlight
    // cannot pass for text.
    const QRect recife = ql->visualItemRect(ql->item(3));
    bool ink = false;
    for (int y = recife.top(); y <= recife.bottom(); ++y)
        for (int x = pastNames; x < std::min(recife.right(), pastNames + 40); ++x)
            ink = ink || QColor(shot.pixel(x, y)).lightness() < 120;
    EXPECT_TRUE(ink) << "the second column is drawn";
    // Row 1 is Caruaru with key 30. The record was posted above, so this click also has to start a
    // new edit.
    realinput::Click(ql->viewport(), QPoint(pastNames + 8, ql->visualItemRect(ql->item(1)).center().y()));
    EXPECT_EQ(query->FieldByName("CIDADE")->AsInteger(), 30) << "a click on the second column picks its row";
    EXPECT_EQ(qc->currentText(), "Caruaru");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DbWindow, DBTextAndMemoShowTheRecord)
{
    auto* texto = Make<TDBText>("SALDO", 10, 10);
    auto* memo = Make<TDBMemo>("NOME", 10, 40);
    memo->SetHeight(60);
    auto* other = Make<TEdit>(nullptr, 10, 120);
    ShowForm();
    query->Open();
    query->FieldByName("SALDO")->SetDisplayFormat(QStringLiteral("0.000"));
    // Moves to Bruno and makes the controls pick up the new format; his balance of 0 shows as
    // 0.000.
    query->Next();
    EXPECT_EQ(texto->Caption(), "0.000");
    EXPECT_EQ(memo->GetText(), "Bruno");
    realinput::Click(memo->Widget(), QPoint(40, 10));
    // The click may put the caret anywhere in the text, so Ctrl+End moves it to the end before
    // typing appends the surname.
    realinput::KeyTo(memo->Widget(), Qt::Key_End, Qt::ControlModifier);
    realinput::TypeTo(memo->Widget(), QStringLiteral(" Souza"));
    // Taking the focus away makes the memo write its text to the field before Post.
    realinput::Click(other->Widget(), QPoint(5, 5));
    query->Post();
    EXPECT_EQ(ReadBack("SELECT nome FROM clientes WHERE codigo = 2").toString(), "Bruno Souza");
}

} // namespace
